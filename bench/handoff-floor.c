/* The least durable work that an entry of a hand-off needs, for each upload
 * named on standard input, one a line: open the upload, create its copy in
 * the download folder, write it, sync the copy and then the folder, start the
 * program with the entry's arguments and wait for it, delete the upload.
 * Nothing is parsed, mapped or checked; the folders are opened once.
 *
 * With -u the copy is made as COPY makes it: without a name, synced, then
 * linked under its name and the folder synced, so that no name ever leads to
 * a copy that is not complete on the disk. Its folder sync has the new entry
 * to write; the plain floor's finds it written already (on ext4) by the
 * copy's own sync.
 *
 *   handoff-floor [-u] UPLOADS DOWNLOADS PROGRAM < names */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static int fail(const char *what) {
  perror(what);
  return 1;
}

/* The upload's bytes into a new file of its name in `downloads`. */
static int copyUpload(int uploads, int downloads, const char *name, int unnamed) {
  char buffer[65536];
  const int from = openat(uploads, name, O_RDONLY | O_CLOEXEC);
  if (from < 0) return fail(name);
  const int to = unnamed ? openat(downloads, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644)
                         : openat(downloads, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (to < 0) return fail(name);
  ssize_t got;
  while ((got = read(from, buffer, sizeof buffer)) > 0) {
    if (write(to, buffer, (size_t)got) != got) return fail(name);
  }
  if (got < 0 || fsync(to) != 0) return fail(name);
  if (unnamed && linkat(to, "", downloads, name, AT_EMPTY_PATH) != 0) return fail(name);
  if (close(to) != 0 || fsync(downloads) != 0) return fail(name);
  close(from);
  return 0;
}

static int runProgram(const char *program, const char *name) {
  char file[300];
  snprintf(file, sizeof file, "/f%s", name);
  char *argv[] = {(char *)program, "/cTICK.CFG", "/aNEWFILES", file, "/dA", "file", NULL};
  pid_t child;
  if (posix_spawn(&child, program, NULL, NULL, argv, environ) != 0) return fail(program);
  int status;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return fail(program);
  return 0;
}

int main(int argc, char **argv) {
  const int unnamed = argc > 1 && strcmp(argv[1], "-u") == 0;
  if (argc != 4 + unnamed) {
    fprintf(stderr, "usage: handoff-floor [-u] UPLOADS DOWNLOADS PROGRAM < names\n");
    return 2;
  }
  argv += unnamed;
  const int uploads = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int downloads = open(argv[2], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (uploads < 0 || downloads < 0) return fail("handoff-floor");
  char name[256];
  while (fgets(name, sizeof name, stdin) != NULL) {
    name[strcspn(name, "\n")] = '\0';
    if (copyUpload(uploads, downloads, name, unnamed) != 0 || runProgram(argv[3], name) != 0) return 1;
    if (unlinkat(uploads, name, 0) != 0) return fail(name);
  }
  return 0;
}
