/*
 * Loads the first frame of a GIF through giflib into an ARGB QImage, and moves a Banner through
 * its ring of frames. CaricaGif reports failure through the error text of its EsitoGif and success
 * through its image. Costruisci fills three slots from a folder; AvanzaUnPosto steps one slot and
 * skips slots with an empty image, while Avanti and Indietro jump between frames marked
 * "StartFrame". Every move wraps between 0 and m_conteggio - 1 and does nothing on an empty ring.
 */
#include "Banner.h"

#include <gif_lib.h>

#include <QFile>

namespace {

// Closes a giflib handle on every path out of the loader.
struct ChiudiGif
{
    GifFileType *gif;
    // The destructor frees the handle on every early return too; the error of the close is
    // ignored.
    ~ChiudiGif()
    {
        int errore = 0;
        if (gif)
            DGifCloseFile(gif, &errore);
    }
};

QString MotivoGif(int codice)
{
    const char *testo = GifErrorString(codice);
    // When giflib has no text for the code, the bare number is shown.
    return testo ? QString::fromLatin1(testo) : QStringLiteral("errore %1").arg(codice);
}

} // namespace

EsitoGif CaricaGif(const QString &percorso)
{
    EsitoGif esito;
    // The path is converted to the file-system encoding that the C API expects.
    const QByteArray nome = QFile::encodeName(percorso);
    int errore = 0;
    ChiudiGif gif{DGifOpenFileName(nome.constData(), &errore)};
    if (!gif.gif) {
        esito.errore = QStringLiteral("Impossibile aprire l'immagine \"%1\": %2")
                           .arg(percorso, MotivoGif(errore));
        return esito;
    }
    // DGifSlurp reads the whole file; a file without any image is also an error.
    if (DGifSlurp(gif.gif) != GIF_OK || gif.gif->ImageCount < 1) {
        esito.errore = QStringLiteral("Impossibile leggere l'immagine \"%1\": %2")
                           .arg(percorso, MotivoGif(gif.gif->Error));
        return esito;
    }
    const SavedImage &immagine = gif.gif->SavedImages[0];
    const GifImageDesc &descrizione = immagine.ImageDesc;
    // The frame's local palette wins over the global one.
    const ColorMapObject *mappa = descrizione.ColorMap ? descrizione.ColorMap : gif.gif->SColorMap;
    if (!mappa || descrizione.Width <= 0 || descrizione.Height <= 0) {
        esito.errore = QStringLiteral("Impossibile leggere l'immagine \"%1\": nessuna tavolozza")
                           .arg(percorso);
        return esito;
    }
    int trasparente = NO_TRANSPARENT_COLOR;
    GraphicsControlBlock controllo;
    // The transparent index comes from frame 0's graphics control block; without one every index
    // is drawn.
    if (DGifSavedExtensionToGCB(gif.gif, 0, &controllo) == GIF_OK)
        trasparente = controllo.TransparentColor;

    // The canvas is the logical screen when that has a size, else the frame; the frame is drawn at
    // its Left/Top offset and whatever falls outside is clipped.
    const int larghezza = gif.gif->SWidth > 0 ? gif.gif->SWidth : descrizione.Width;
    const int altezza = gif.gif->SHeight > 0 ? gif.gif->SHeight : descrizione.Height;
    QImage risultato(larghezza, altezza, QImage::Format_ARGB32);
    risultato.fill(Qt::transparent);
    for (int y = 0; y < descrizione.Height; ++y) {
        const int yy = descrizione.Top + y;
        if (yy < 0 || yy >= altezza)
            continue;
        auto *riga = reinterpret_cast<QRgb *>(risultato.scanLine(yy));
        for (int x = 0; x < descrizione.Width; ++x) {
            const int xx = descrizione.Left + x;
            if (xx < 0 || xx >= larghezza)
                continue;
            const int indice = immagine.RasterBits[y * descrizione.Width + x];
            // Transparent pixels and indices beyond the palette keep the transparent fill.
            if (indice == trasparente || indice >= mappa->ColorCount)
                continue;
            const GifColorType &c = mappa->Colors[indice];
            riga[xx] = qRgb(c.Red, c.Green, c.Blue);
        }
    }
    esito.immagine = risultato;
    return esito;
}

void Banner::Costruisci(const QString &cartella)
{
    // A trailing "/" is added only when missing, so "img" and "img/" give the same paths.
    const QString base = cartella.endsWith('/') ? cartella : cartella + '/';
    // All slots are cleared before three are filled; m_indice 1 starts the ring on the second
    // frame.
    m_frame = {};
    m_frame[0] = {base + BannerBenvenuto,           "10",         IndirizzoSito,
                  "...thanks for using Velmora...", "StartFrame", "clBtnface"};
    m_frame[1] = {base + BannerIdeato, "18",         IndirizzoSito,
                  "Velmora site",      "StartFrame", "clBtnface"};
    m_frame[2] = {base + BannerProdotto, "15",         IndirizzoSitoProduttore,
                  "Velmora Archivio",    "StartFrame", "clBtnface"};
    m_conteggio = 3;
    m_indice = 1;
}

void Banner::SaltaPostiLiberi()
{
    // At most Posti steps, so a ring in which no slot has an image cannot loop forever.
    for (int giri = 0; giri < Posti && Corrente().immagine.isEmpty(); ++giri)
        m_indice = m_indice + 1 > m_conteggio - 1 ? 0 : m_indice + 1;
}

void Banner::AvanzaUnPosto()
{
    if (m_conteggio == 0)
        return;
    // Example with 3 frames: from 2 the index wraps to 0.
    m_indice = m_indice + 1 >= m_conteggio ? 0 : m_indice + 1;
    SaltaPostiLiberi();
}

void Banner::Avanti()
{
    if (m_conteggio == 0)
        return;
    // It takes at least one step, then stops at the next StartFrame or after a full turn; with all
    // three frames marked StartFrame, 1 goes to 2 and 2 goes to 0.
    for (int giri = 0; giri < m_conteggio; ++giri) {
        m_indice = m_indice >= m_conteggio - 1 ? 0 : m_indice + 1;
        if (Corrente().marcatore == QLatin1String("StartFrame"))
            break;
    }
}

void Banner::Indietro()
{
    if (m_conteggio == 0)
        return;
    // From a StartFrame one backward search reaches the previous one; from inside a group the
    // first search only reaches that group's own start, so a second one follows.
    const int volte = Corrente().marcatore == QLatin1String("StartFrame") ? 1 : 2;
    for (int volta = 0; volta < volte; ++volta) {
        for (int giri = 0; giri < m_conteggio; ++giri) {
            m_indice = m_indice == 0 ? m_conteggio - 1 : m_indice - 1;
            if (Corrente().marcatore == QLatin1String("StartFrame"))
                break;
        }
    }
}
