/* The least work that any correct translation must do: read the listing, and
 * write as many batch-file bytes and as many screen bytes as quild does, all
 * in system calls of 512 bytes; then remove the batch file, as quild does
 * after its run. Nothing is translated.
 *
 *   floor LISTING BATCH-FILE BATCH-BYTES SCREEN-BYTES > screen */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { kBlock = 512 };

static int writeBytes(int fd, long long count, const char *block) {
  while (count > 0) {
    const size_t piece = count < kBlock ? (size_t)count : kBlock;
    if (write(fd, block, piece) != (ssize_t)piece) return -1;
    count -= (long long)piece;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: floor LISTING BATCH-FILE BATCH-BYTES SCREEN-BYTES\n");
    return 2;
  }
  const long long batchBytes = atoll(argv[3]);
  const long long screenBytes = atoll(argv[4]);
  char block[kBlock];
  memset(block, 'x', sizeof block);

  const int listing = open(argv[1], O_RDONLY);
  const int batch = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (listing < 0 || batch < 0) {
    perror("floor");
    return 1;
  }
  /* Output keeps pace with input, as in a translation that streams. */
  const long long inputBytes = lseek(listing, 0, SEEK_END);
  lseek(listing, 0, SEEK_SET);
  long long readSoFar = 0, batchSoFar = 0, screenSoFar = 0;
  ssize_t got;
  while ((got = read(listing, block, kBlock)) > 0) {
    readSoFar += got;
    const long long batchDue = inputBytes ? batchBytes * readSoFar / inputBytes : 0;
    const long long screenDue = inputBytes ? screenBytes * readSoFar / inputBytes : 0;
    if (writeBytes(batch, (batchDue - batchSoFar) / kBlock * kBlock, block) != 0 ||
        writeBytes(1, (screenDue - screenSoFar) / kBlock * kBlock, block) != 0) {
      perror("floor");
      return 1;
    }
    batchSoFar += (batchDue - batchSoFar) / kBlock * kBlock;
    screenSoFar += (screenDue - screenSoFar) / kBlock * kBlock;
  }
  if (got < 0 || writeBytes(batch, batchBytes - batchSoFar, block) != 0 ||
      writeBytes(1, screenBytes - screenSoFar, block) != 0) {
    perror("floor");
    return 1;
  }
  close(listing);
  if (close(batch) != 0 || unlink(argv[2]) != 0) {
    perror("floor");
    return 1;
  }
  return 0;
}
