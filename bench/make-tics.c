/* Writes what an uplink's session leaves in an inbound: N files of SIZE
 * bytes, F0001.ZIP on, each with its TIC file T0001.TIC on, of the area
 * AREA, from 2:250/10 with the password UPLINKPW, seen by 2:250/10 and
 * 2:250/1. The same bytes for the same N, except the Path line's time.
 *
 *   make-tics N SIZE AREA FOLDER */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static unsigned long crc_table[256];

/* The CRC-32 of TIC files: reflected polynomial EDB88320, inverted before
 * and after. */
static void make_table(void) {
  for (unsigned long n = 0; n < 256; ++n) {
    unsigned long c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
    crc_table[n] = c;
  }
}

static unsigned long crc32(const unsigned char *bytes, size_t size) {
  unsigned long c = 0xFFFFFFFFUL;
  for (size_t i = 0; i < size; ++i) c = crc_table[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFUL;
}

static FILE *create(const char *folder, const char *name) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", folder, name);
  FILE *file = fopen(path, "wb");
  if (!file) {
    perror(path);
    exit(1);
  }
  return file;
}

int main(int argc, char **argv) {
  if (argc != 5) {
    fputs("usage: make-tics N SIZE AREA FOLDER\n", stderr);
    return 2;
  }
  const int count = atoi(argv[1]);
  const size_t size = (size_t)atol(argv[2]);
  const char *area = argv[3];
  const char *folder = argv[4];
  unsigned char *bytes = malloc(size ? size : 1);
  if (!bytes) return 1;
  make_table();
  const long now = (long)time(NULL);
  for (int i = 1; i <= count; ++i) {
    for (size_t at = 0; at < size; ++at) bytes[at] = (unsigned char)((at * 131 + (size_t)i * 7) % 251);
    char name[16], tic[16];
    snprintf(name, sizeof name, "F%04d.ZIP", i);
    snprintf(tic, sizeof tic, "T%04d.TIC", i);
    FILE *file = create(folder, name);
    fwrite(bytes, 1, size, file);
    if (fclose(file) != 0) return 1;
    file = create(folder, tic);
    fprintf(file,
            "Area %s\r\nOrigin 2:250/10\r\nFrom 2:250/10\r\nFile %s\r\nSize "
            "%zu\r\nDesc File number %d\r\n"
            "Created by make-tics\r\nCrc %08lX\r\nPath 2:250/10 %ld the "
            "uplink's date\r\nSeenby 2:250/10\r\n"
            "Seenby 2:250/1\r\nPw UPLINKPW\r\n",
            area, name, size, i, crc32(bytes, size), now);
    if (fclose(file) != 0) return 1;
  }
  free(bytes);
  return 0;
}
