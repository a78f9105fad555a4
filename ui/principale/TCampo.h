#pragma once

#include <QLineEdit>
#include <QList>
#include <QString>

// An entry field that reports its focus, clicks, double clicks and the Down arrow, so that the
// window can react after the field has done its own work.
class TCampo : public QLineEdit
{
    Q_OBJECT
public:
    explicit TCampo(QWidget *parent = nullptr);
    // Forces upper case as typed (the fields of the personal data and of the code).
    void ImpostaMaiuscolo(bool maiuscolo);
    // A masked field: the caret never rests beyond the first position still blank, so that
    // typing always fills the mask from its first free position.
    void ImpostaMaschera(const QString &maschera);

signals:
    // The focus moves into or out of the field within the window; the window losing or
    // regaining the active state, or a pop-up menu opening and closing, is neither.
    void Entrato();
    void Uscito();
    void Cliccato();
    void DoppioClic();
    void TastoGiu();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void AllineaCursore();
    QList<bool> m_posizioniLibere; // per position of the mask: true where a character goes
};

struct StatoLuogo;

// Shows a completion of the place field: its text (when it changed), the caret at the end
// with nothing selected after a refused character, and the province.
void MostraCompletamento(TCampo *luogo, TCampo *provincia, const StatoLuogo &stato);

// The municipality table as the locality list shows it: four text columns (name as stored,
