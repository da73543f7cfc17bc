/* Writes an upload listing in the style of an Opus FILES.BBS to standard
 * output: N lines, each ending CR LF, the same bytes for the same seed.
 *
 *   make-listing N [SEED]
 *
 * Most lines name a plain 8.3 file (mostly upper case, sometimes lower),
 * padded to column 14 or followed by a few blanks, with one to nine words of
 * description, some long enough to be cut. Mixed in, as in listings that
 * sysops really keep: names alone, a name with one trailing blank, empty and
 * blank lines, leading and trailing blanks, runs of blanks inside the text,
 * names that are not plain (too long, two dots, a path, a wildcard, a
 * reserved character), "%" in names and descriptions, and < > | in
 * descriptions. No line holds a NUL, a lone CR or LF, or the end mark 1Ah. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static unsigned long long state;

/* xorshift64*: small, fast and the same everywhere. */
static unsigned next(unsigned bound) {
  state ^= state >> 12;
  state ^= state << 25;
  state ^= state >> 27;
  return (unsigned)((state * 2685821657736338717ULL) >> 33) % bound;
}

static int percent(unsigned p) { return next(100) < p; }

static const char *const extensions[] = {"ZIP", "ARJ", "LZH", "EXE", "TXT", "GIF", "ZOO",
                                         "COM", "DOC", "PAK", "ARC", "LHA", "ICE", "A01"};
static const char *const words[] = {
    "The",     "latest",  "version", "of",       "a",        "fine",     "game",    "utility",
    "for",     "Opus",    "sysops",  "BBS",      "with",     "full",     "docs",    "and",
    "source",  "code",    "Shareware", "Freeware", "(1/3)",  "v2.04g",   "DOS",     "Windows",
    "editor",  "viewer",  "archive", "menus",    "FidoNet",  "nodelist", "weekly",  "update",
    "adventure", "strategy", "Tetris", "clone",  "fast",     "small",    "new",     "release",
    "patch",   "fixes",   "bugs",    "in",       "mailer",   "tosser",   "door",    "ANSI",
    "graphics", "music",  "MOD",     "player",   "SoundBlaster", "driver", "VGA",   "EGA",
    "Caf\x82", "M\x81nchen", "--",   "by",       "John",     "Smith",    "1993",    "registered"};
static const char *const specials[] = {"50%", "100%", "%1", "<NEW>", "->", "a|b", ">>", "<tag>"};
static const char *const rejected[] = {"LONGFILENAME.ZIP", "bad..name", "C:\\UP\\GAME.ZIP", "*.ZIP",
                                       "GAME?.ARJ", "A+B.ZIP", "README.FIRST", "X;Y.TXT",
                                       ".PROFILE", "NAME.", "ABCDEFGHI.ZIP", "[NEW].ZIP"};
static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
static const char marks[] = "_-!#$&'()@^{}~";

#define COUNT(a) (sizeof(a) / sizeof((a)[0]))

static void blanks(int n) {
  while (n-- > 0) putchar(' ');
}

/* A plain name: one to eight characters, mostly an extension of three. */
static int plainName(void) {
  char name[16];
  int length = 0;
  const int base = 1 + (int)next(8);
  const int lower = percent(10);
  for (int i = 0; i < base; ++i) {
    char c = percent(97) ? letters[next(sizeof letters - 1)] : marks[next(sizeof marks - 1)];
    if (lower && c >= 'A' && c <= 'Z') c = (char)(c + 0x20);
    name[length++] = c;
  }
  if (percent(2)) name[next((unsigned)length)] = '%';
  if (!percent(5)) {
    const char *ext = extensions[next(COUNT(extensions))];
    name[length++] = '.';
    for (int i = 0, n = 1 + (int)(percent(90) ? 2 : next(3)); i < n && ext[i]; ++i) {
      name[length++] = lower && ext[i] >= 'A' && ext[i] <= 'Z' ? (char)(ext[i] + 0x20) : ext[i];
    }
  }
  fwrite(name, 1, (size_t)length, stdout);
  return length;
}

static void description(void) {
  const int count = 1 + (int)next(9);
  for (int i = 0; i < count; ++i) {
    if (i > 0) blanks(percent(5) ? 2 + (int)next(3) : 1);
    if (percent(3)) {
      fputs(specials[next(COUNT(specials))], stdout);
    } else {
      fputs(words[next(COUNT(words))], stdout);
    }
  }
  if (percent(5)) blanks(1 + (int)next(3));
}

static void line(void) {
  const unsigned kind = next(1000);
  if (kind < 10) return;               /* an empty line */
  if (kind < 15) {                     /* a line of blanks */
    blanks(1 + (int)next(20));
    return;
  }
  if (percent(2)) blanks(1 + (int)next(3));
  int length;
  if (kind < 45) {
    const char *name = rejected[next(COUNT(rejected))];
    fputs(name, stdout);
    length = (int)strlen(name);
  } else {
    length = plainName();
  }
  const unsigned shape = next(100);
  if (shape < 4) return;               /* the name alone */
  if (shape < 5) {                     /* the name and one trailing blank */
    blanks(1);
    return;
  }
  blanks(shape < 65 && length < 14 ? 14 - length : 1 + (int)next(3));
  description();
}

int main(int argc, char **argv) {
  if (argc < 2 || argc > 3) {
    fprintf(stderr, "usage: make-listing N [SEED]\n");
    return 2;
  }
  const long lines = strtol(argv[1], NULL, 10);
  state = 0x9E3779B97F4A7C15ULL ^ (argc == 3 ? strtoull(argv[2], NULL, 10) : 1);
  if (state == 0) state = 1;
  for (long i = 0; i < lines; ++i) {
    line();
    fputs("\r\n", stdout);
  }
  return fflush(stdout) == 0 ? 0 : 1;
}
