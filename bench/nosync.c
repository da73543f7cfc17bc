/* For the hand-off benchmark only: with this preloaded, fsync(2) returns at
 * once, so that a run shows what COPY's wait for the disk costs. */
int fsync(int fd) {
  (void)fd;
  return 0;
}
