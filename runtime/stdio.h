// Console output through DOS standard output and standard error, in text mode: each "\n"
// is written as CR LF.
#pragma once
#include <cstdarg>
#include <cstddef>

namespace rt {

int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int vprintf(const char* format, va_list args);
int eprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));  // to stderr
int puts(const char* text);
int putchar(int c);
int cputs(const char* text);  // straight to the screen, no translation

}  // namespace rt

// Streams on DOS files, buffered, in text ("r", "w", "a") or binary ("rb", "wb") mode.
namespace rt {

struct FILE;
constexpr int kEof = -1;

FILE* fopen(const char* path, const char* mode);
// A stream on a handle already open (closing the stream closes the handle).
FILE* fdopen(int handle, const char* mode);
int fclose(FILE* stream);
int fgetc(FILE* stream);
int ungetc(int c, FILE* stream);
char* fgets(char* buffer, int size, FILE* stream);
int fputc(int c, FILE* stream);
int fputs(const char* text, FILE* stream);
int fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int vfprintf(FILE* stream, const char* format, va_list args);
size_t fread(void* buffer, size_t size, size_t count, FILE* stream);
size_t fwrite(const void* buffer, size_t size, size_t count, FILE* stream);
int fseek(FILE* stream, long offset, int origin);
long ftell(FILE* stream);
void rewind(FILE* stream);
int feof(FILE* stream);
int ferror(FILE* stream);
int fflush(FILE* stream);
int fileno(FILE* stream);
FILE* StdIn();
FILE* StdOut();
FILE* StdErr();
int remove(const char* path);
// The message for the last failed call, as "prefix: text" on standard error.
void perror(const char* prefix);
const char* strerror(int error);
// Closes every stream the program left open (done by exit).
void CloseAllStreams();

}  // namespace rt
