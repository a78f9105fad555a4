#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The record cipher of the data files and of the archive: every byte of a record is
// shifted by the key byte of its position, the key position restarting at 0 with each
// record. CR and LF are not shifted but stored as 3 and 11, so that a scrambled record
// never holds a line end of its own.

// Key byte (signed) for position `posizione` of a record. Positions past the 128 bytes
// of the key table (the 250-byte blocks) wrap round to its start.
int ChiaveCifrario(std::size_t posizione);

// Plain text -> stored text; any length, key position from 0 at the first byte.
std::string CriptaRecord(std::string_view chiaro);
// Stored text -> plain text; any length, key position from 0 at the first byte.
std::string DecriptaRecord(std::string_view cifrato);

// The same two directions in place over `n` bytes, for the loaders' hot path.
void CriptaInPosto(char *dati, std::size_t n);
void DecriptaInPosto(char *dati, std::size_t n);
// Decryption of the `n` stored bytes at `da` straight into `verso` (the two may be the same
// place, not otherwise overlap), for a loader that decodes a file into its table.
void DecriptaVerso(const char *da, char *verso, std::size_t n);
// Decryption in place of a whole file of `record`-byte records (1 to 128 bytes), the key
// position restarting at each record: each record's stored line end comes back as CR LF.
void DecriptaRecordInPosto(char *dati, std::size_t n, std::size_t record);

// The shift alone, without the line-end mapping, over `n` bytes: the archive's records
// hold no line end of their own, and every stored byte must come back as it was written.
void SpostaAvantiInPosto(char *dati, std::size_t n);
void SpostaIndietroInPosto(char *dati, std::size_t n);
