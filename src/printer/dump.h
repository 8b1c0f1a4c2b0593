// The bit-image printer dump: the picture on the screen as 75 strips of Epson ESC K graphics.
#pragma once
#include <cstdint>

constexpr int16_t STRIP_BYTES = 450;

extern int16_t line_count;

void dump_reset(); // line_count 0
void dumpscreen();
void printstrip(const uint8_t* strip);
void sendgraphics(int16_t n);
uint8_t sendbyte(uint8_t b);
void initprinter();
uint8_t printerstatus();
// Waits for the printer to be ready; -1 when it is, 0 when it gave up (about two seconds,
// or ESC pressed).
int16_t waitprinter();
uint8_t printerbios(int16_t function, uint8_t byte);
