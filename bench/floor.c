/* The least a run can cost: the same system calls that sonavik makes for one
 * file (open, a 10-byte read at 0, a 2881-byte positional read, one write of
 * about the size of its report, close) and nothing else. Built statically, so
 * its time is the kernel's exec, page-in and exit with no runtime set-up to
 * speak of. */
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <unistd.h>

enum { header_size = 10, frame_size = 2881, report_size = 600 };

/* Where the first frame starts: behind an ID3v2 tag when there is one, as the
 * analyser computes it, so both programs read the same bytes. */
static off_t frame_offset(const unsigned char* h) {
  if (memcmp(h, "ID3", 3) != 0) return 0;
  off_t size = ((off_t)(h[6] & 0x7f) << 21) | ((off_t)(h[7] & 0x7f) << 14) |
               ((off_t)(h[8] & 0x7f) << 7) | (off_t)(h[9] & 0x7f);
  return size + header_size + ((h[5] & 0x10) ? 10 : 0);
}

int main(int argc, char** argv) {
  if (argc != 2) return 1;
  int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 2;

  unsigned char header[header_size] = {0};
  unsigned char frame[frame_size] = {0};
  if (read(fd, header, sizeof header) < 0) return 2;
  if (pread(fd, frame, sizeof frame, frame_offset(header)) < 0) return 2;

  /* Depends on the bytes read, so the compiler keeps both buffers. */
  char report[report_size];
  memset(report, ' ', sizeof report);
  report[0] = '{';
  report[1] = (char)('0' + (frame[0] & 7));
  report[report_size - 2] = '}';
  report[report_size - 1] = '\n';

  ssize_t written = write(STDOUT_FILENO, report, sizeof report);
  if (close(fd) != 0 || written != (ssize_t)sizeof report) return 2;
  return 0;
}
