/* The floor for the batch check: a plain C loop that only reads the codes of standard input,
 * one per line, and computes each one's check character, counting those that match. The
 * batch benchmark (misura_batch.sh) times it beside `velmora-cli batch` on the same corpus.
 *
 *   ciclo_controllo < corpus.txt > conteggio.txt
 */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

enum { Blocco = 1 << 20 };

static int dispari[256], pari[256];

static void Tabelle(void)
{
    static const char cifre[] = "0123456789";
    static const int valoriDispari[26] = {1,  0,  5,  7,  9,  13, 15, 17, 19, 21, 2,  4,  18,
                                          20, 11, 3,  6,  8,  12, 14, 16, 10, 22, 25, 24, 23};
    for (int i = 0; i < 10; ++i) {
        dispari[(unsigned char)cifre[i]] = valoriDispari[i];
        pari[(unsigned char)cifre[i]] = i;
    }
    for (int i = 0; i < 26; ++i) {
        dispari['A' + i] = valoriDispari[i];
        pari['A' + i] = i;
    }
}

static char Controllo(const unsigned char *p)
{
    int somma = 0;
    for (int i = 0; i < 15; i += 2)
        somma += dispari[p[i]];
    for (int i = 1; i < 15; i += 2)
        somma += pari[p[i]];
    return (char)('A' + somma % 26);
}

static char buffer[Blocco];

int main(void)
{
    Tabelle();
    size_t pieno = 0, righe = 0, giusti = 0;
    for (;;) {
        const ssize_t letti = read(STDIN_FILENO, buffer + pieno, Blocco - pieno);
        if (letti < 0) {
            perror("read");
            return 2;
        }
        pieno += (size_t)letti;
        const int fine = letti == 0;
        char *riga = buffer;
        char *const limite = buffer + pieno;
        for (;;) {
            char *a_capo = memchr(riga, '\n', (size_t)(limite - riga));
            if (!a_capo) {
                if (!fine || riga == limite)
                    break;
                a_capo = limite; /* a last line without its line feed */
            }
            ++righe;
            if (a_capo - riga >= 16 && Controllo((const unsigned char *)riga) == riga[15])
                ++giusti;
            riga = a_capo + (a_capo < limite);
            if (riga >= limite)
                break;
        }
        if (fine)
            break;
        pieno = (size_t)(limite - riga);
        if (pieno == Blocco)
            pieno = 0; /* a line longer than the buffer: only its start was looked at */
        memmove(buffer, riga, pieno);
    }
    printf("righe %zu\ncontrollo giusto %zu\n", righe, giusti);
    return 0;
}
