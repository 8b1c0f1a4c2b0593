// Build tool: turns a gzip-compressed PSF (version 1 or 2) 8x16 console font into the
// C++ table FONT_8X16 that the in-memory VGA screen paints text with. ASCII codes are
// looked up through the font's Unicode table when it has one. The browser build has no zlib:
// there the tool runs under node and reads the font that gzip has already uncompressed.
#if !defined(__EMSCRIPTEN__)
#include <zlib.h>
#endif

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

#if defined(__EMSCRIPTEN__)
bool readall(const char* path, std::vector<uint8_t>& data) {
    FILE* in = std::fopen(path, "rb");
    if (in == nullptr) {
        return false;
    }
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
    }
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return !failed;
}
#else
bool readall(const char* path, std::vector<uint8_t>& data) {
    gzFile in = gzopen(path, "rb");
    if (in == nullptr) {
        return false;
    }
    uint8_t chunk[65536];
    int got = 0;
    while ((got = gzread(in, chunk, sizeof chunk)) > 0) {
        data.insert(data.end(), chunk, chunk + got);
    }
    gzclose(in);
    return got == 0;
}
#endif

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
           uint32_t(d[at + 3]) << 24;
}

// Decodes one UTF-8 sequence at d[at]; returns its length, or 0 when malformed.
size_t utf8(const std::vector<uint8_t>& d, size_t at, size_t end, uint32_t& cp) {
    uint8_t b = d[at];
    size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (len == 0 || at + len > end) {
        return 0;
    }
    cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (size_t i = 1; i < len; i++) {
        cp = cp << 6 | (d[at + i] & 0x3Fu);
    }
    return len;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: corrix_fontgen FONT.psf.gz OUT.cpp\n");
        return 2;
    }
    std::vector<uint8_t> d;
    if (!readall(argv[1], d) || d.size() < 4) {
        std::fprintf(stderr, "corrix_fontgen: cannot read font '%s'\n", argv[1]);
        return 1;
    }
    size_t glyphs = 0, height = 0, bytes_per_glyph = 0, header = 0;
    bool has_table = false, psf2 = false;
    if (d[0] == 0x36 && d[1] == 0x04) {
        glyphs = (d[2] & 1) ? 512 : 256;
        has_table = (d[2] & 2) != 0;
        height = d[3];
        bytes_per_glyph = height;
        header = 4;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        header = le32(d, 8);
        has_table = (le32(d, 12) & 1) != 0;
        glyphs = le32(d, 16);
        bytes_per_glyph = le32(d, 20);
        height = le32(d, 24);
        if (le32(d, 28) != 8) {
            std::fprintf(stderr, "corrix_fontgen: font is not 8 pixels wide\n");
            return 1;
        }
    } else {
        std::fprintf(stderr, "corrix_fontgen: '%s' is not a PSF font\n", argv[1]);
        return 1;
    }
    if (height != 16 || bytes_per_glyph != 16 || d.size() < header + glyphs * bytes_per_glyph) {
        std::fprintf(stderr, "corrix_fontgen: font is not 8x16 or is truncated\n");
        return 1;
    }
    // glyph_for[c]: the glyph index that shows character code c, or -1 for none.
    long glyph_for[256];
    for (int c = 0; c < 256; c++) {
        glyph_for[c] = (!has_table && size_t(c) < glyphs) ? c : -1;
    }
    if (has_table) {
        size_t at = header + glyphs * bytes_per_glyph;
        for (size_t g = 0; g < glyphs && at < d.size(); g++) {
            bool in_sequence = false;
            while (at < d.size()) {
                if (!psf2) {
                    if (at + 1 >= d.size()) {
                        at = d.size();
                        break;
                    }
                    uint32_t u = uint32_t(d[at]) | uint32_t(d[at + 1]) << 8;
                    at += 2;
                    if (u == 0xFFFF) {
                        break;
                    }
                    if (u == 0xFFFE) {
                        in_sequence = true;
                    } else if (!in_sequence && u < 128 && glyph_for[u] < 0) {
                        glyph_for[u] = long(g);
                    }
                } else {
                    uint8_t b = d[at];
                    if (b == 0xFF) {
                        at++;
                        break;
                    }
                    if (b == 0xFE) {
                        in_sequence = true;
                        at++;
                        continue;
                    }
                    uint32_t cp = 0;
                    size_t len = utf8(d, at, d.size(), cp);
                    if (len == 0) {
                        at++;
                        continue;
                    }
                    at += len;
                    if (!in_sequence && cp < 128 && glyph_for[cp] < 0) {
                        glyph_for[cp] = long(g);
                    }
                }
            }
        }
    }
    FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "corrix_fontgen: cannot write '%s'\n", argv[2]);
        return 1;
    }
    std::fprintf(out, "// Generated from %s by corrix_fontgen. Do not edit.\n", argv[1]);
    std::fprintf(out, "#include \"platform/pc/font.h\"\n\nconst uint8_t FONT_8X16[256][16] = {\n");
    for (int c = 0; c < 256; c++) {
        std::fprintf(out, "    {");
        for (int row = 0; row < 16; row++) {
            unsigned v =
                glyph_for[c] < 0 ? 0u : d[header + size_t(glyph_for[c]) * 16 + size_t(row)];
            std::fprintf(out, "0x%02x%s", v, row < 15 ? "," : "");
        }
        std::fprintf(out, "},\n");
    }
    std::fprintf(out, "};\n");
    return std::fclose(out) == 0 ? 0 : 1;
}
