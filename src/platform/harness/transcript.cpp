// The transcript: one line for each screen call of the run (mode switches, text positions,
// printed text, command lines and keys read), written in order so that a test can read back
// what the program did. Without a transcript file every call returns at once.
#include "platform/harness/transcript.h"

#include <cstdio>

namespace {

FILE* transcript_file = nullptr;

// Writes text between double quotes with C escapes, so that every line of the transcript
// stays one line whatever the program printed.
void write_quoted(const char* text, size_t length) {
    std::fputc('"', transcript_file);
    for (size_t i = 0; i < length; i++) {
        unsigned char ch = static_cast<unsigned char>(text[i]);
        switch (ch) {
        case '\n':
            std::fputs("\\n", transcript_file);
            break;
        case '\t':
            std::fputs("\\t", transcript_file);
            break;
        case 7:
            std::fputs("\\a", transcript_file);
            break;
        case '\\':
            std::fputs("\\\\", transcript_file);
            break;
        case '"':
            std::fputs("\\\"", transcript_file);
            break;
        default:
            if (ch < 32 || ch >= 127) {
                std::fprintf(transcript_file, "\\x%02x", ch);
            } else {
                std::fputc(ch, transcript_file);
            }
            break;
        }
    }
    std::fputs("\"\n", transcript_file);
}

} // namespace

bool transcript_open(const char* path) {
    transcript_close();
    transcript_file = std::fopen(path, "w");
    return transcript_file != nullptr;
}

void transcript_close() {
    if (transcript_file != nullptr) {
        std::fclose(transcript_file);
        transcript_file = nullptr;
    }
}

void transcript_mode(int16_t mode) {
    if (transcript_file != nullptr) {
        std::fprintf(transcript_file, "mode %d\n", mode);
    }
}

void transcript_at(int16_t row, int16_t column) {
    if (transcript_file != nullptr) {
        std::fprintf(transcript_file, "at %d %d\n", row, column);
    }
}

void transcript_print(const char* text, size_t length) {
    if (transcript_file != nullptr) {
        std::fputs("print ", transcript_file);
        write_quoted(text, length);
    }
}

void transcript_command(const char* line) {
    if (transcript_file != nullptr) {
        std::fputs("command ", transcript_file);
        size_t length = 0;
        while (line[length] != '\0') {
            length++;
        }
        write_quoted(line, length);
    }
}

void transcript_key(int16_t code) {
    if (transcript_file != nullptr) {
        std::fprintf(transcript_file, "key %d\n", code);
    }
}
