// The browser page's legend of keys for each screen, and the facts of the program's paper and
// map pictures that the page needs to draw them, given to the page as one JSON text.
#include "page/page_facts.h"

#include "maps/drawing.h"
#include "platform/pc/vga.h"
#include "printer/paper.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

namespace {

// A line of a legend: the keys as the legend names them, what they do, and the keys that the
// page's buttons type for them on a touch screen, by the names the browser gives keys
// (KeyboardEvent.key), space-separated: "Ctrl+z" with Ctrl, "any" for a button that stands for
// any key, "text" for the text field of a prompt (its characters and Enter become keys), ""
// for none (the mouse is the screen itself).
struct LegendLine {
    const char* keys;
    const char* meaning;
    const char* taps;
};

struct ScreenLegend {
    const char* kind;
    const char* screen; // what the screen shows, as the page names it to a screen reader
    const LegendLine* lines;
    size_t count;
};

constexpr const char* EDIT_MOVES =
    "ArrowUp ArrowDown ArrowLeft ArrowRight Home End PageUp PageDown";

constexpr LegendLine CARVING_KEYS[] = {{"any key", "stop carving and show the plan", "any"}};
constexpr LegendLine PLAN_KEYS[] = {
    {"?", "help", "?"},           {"E", "edit mode", "E"},
    {"S", "save the maze", "S"},  {"L", "load a maze", "L"},
    {"3", "3-D view", "3"},       {"C", "move the maze to the middle", "C"},
    {"P", "print the plan", "P"}, {"X", "grow by 20 cells", "X"},
    {"R", "restart", "R"},        {"Ctrl+Z", "undo", "Ctrl+z"},
    {"Ctrl+Y", "redo", "Ctrl+y"}, {"Esc", "leave (asks first)", "Escape"},
};
constexpr LegendLine EDIT_KEYS[] = {
    {"arrows, Home, End, PgUp, PgDn", "move the cursor cell", EDIT_MOVES},
    {"mouse", "the cursor cell follows it; hold a button for the offset", ""},
    {"N E S W", "pick a side, then", "N E S W"},
    {"W D A C O U", "wall, door, arch, open, open, unset (Esc cancels)", "W D A C O U"},
    {"Ctrl+Z", "undo", "Ctrl+z"},
    {"Ctrl+Y", "redo", "Ctrl+y"},
    {"Esc", "leave edit mode", "Escape"},
};
constexpr LegendLine ANGLE_KEYS[] = {{"0 \u2026 90, Enter", "the tilt of the 3-D view", "text"}};
constexpr LegendLine VIEW3D_KEYS[] = {{"P", "print the picture", "P"},
                                      {"any other key", "back to the plan", "any"}};
constexpr LegendLine NAME_KEYS[] = {{"a name, Enter", "the file (Backspace corrects)", "text"}};
constexpr LegendLine EXIT_KEYS[] = {{"Y", "leave (nothing is saved)", "Y"},
                                    {"any other key", "stay", "any"}};
constexpr LegendLine HELP_KEYS[] = {{"any key", "back to the plan", "any"}};
constexpr LegendLine ENDED_KEYS[] = {{"Start again", "run corrix once more; your files stay", ""}};

template <size_t N>
constexpr ScreenLegend legend(const char* kind, const char* screen, const LegendLine (&lines)[N]) {
    return {kind, screen, lines, N};
}

constexpr ScreenLegend LEGENDS[] = {
    legend("carving", "carving the maze", CARVING_KEYS),
    legend("plan", "the plan of the maze", PLAN_KEYS),
    legend("edit", "the plan in edit mode", EDIT_KEYS),
    legend("angle", "the 3-D view's angle prompt", ANGLE_KEYS),
    legend("view3d", "the 3-D view of the maze", VIEW3D_KEYS),
    legend("name", "the file name prompt", NAME_KEYS),
    legend("exit", "the question whether to leave", EXIT_KEYS),
    legend("help", "the help screen", HELP_KEYS),
    legend("ended", "corrix has ended", ENDED_KEYS),
};

// The print line is 8 inches wide (the sheet less a margin at each side) in PAPER_COLUMNS dot
// columns; the paper moves one point (1/72 inch) a dot row.
constexpr double PAPER_COLUMN_POINTS =
    (PAPER_WIDTH_POINTS - 2.0 * PAPER_LEFT_MARGIN_POINTS) / PAPER_COLUMNS;
constexpr double PAPER_ROW_POINTS = static_cast<double>(PAPER_HEIGHT_POINTS) / PAPER_ROWS;

// The facts' JSON, written as it goes: the browser's program carries no general JSON library
// for this one constant text (a tree built from initialiser lists made a large part of the
// program), and the page reads it with JSON.parse. Strings are the tables' own UTF-8, escaped
// where JSON asks; numbers are integers, or a double in the fewest digits that read back as it.
class JsonText {
  public:
    void open(char bracket) {
        comma();
        text_.push_back(bracket);
        first_ = true;
    }
    void close(char bracket) {
        text_.push_back(bracket);
        first_ = false;
    }
    void key(const char* name) {
        text(name);
        text_.push_back(':');
        first_ = true;
    }
    void text(const char* value) {
        comma();
        text_.push_back('"');
        for (const char* at = value; *at != '\0'; at++) {
            unsigned char ch = static_cast<unsigned char>(*at);
            if (ch == '"' || ch == '\\') {
                text_.push_back('\\');
                text_.push_back(static_cast<char>(ch));
            } else if (ch < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
                text_ += escaped;
            } else {
                text_.push_back(static_cast<char>(ch));
            }
        }
        text_.push_back('"');
    }
    template <typename Whole>
    requires std::is_integral_v<Whole> || std::is_enum_v<Whole>
    void field(const char* name, Whole value) {
        key(name);
        comma();
        text_ += std::to_string(static_cast<long long>(value));
    }
    void field(const char* name, double value) {
        key(name);
        comma();
        char digits[32];
        for (int precision = 1; precision <= 17; precision++) {
            std::snprintf(digits, sizeof digits, "%.*g", precision, value);
            if (std::strtod(digits, nullptr) == value) {
                break;
            }
        }
        text_ += digits;
    }
    std::string done() { return std::move(text_); }

  private:
    void comma() {
        if (!first_) {
            text_.push_back(',');
        }
        first_ = false;
    }
    std::string text_;
    bool first_ = true;
};

} // namespace

const char* page_screen_kind(FrameMode mode) {
    switch (mode) {
    case FRAME_PLAN:
        return "plan";
    case FRAME_EDIT:
        return "edit";
    case FRAME_VIEW3D:
        return "view3d";
    case FRAME_HELP:
        return "help";
    case FRAME_SAVE_PROMPT:
    case FRAME_LOAD_PROMPT:
        return "name";
    case FRAME_ANGLE_PROMPT:
        return "angle";
    case FRAME_EXIT_PROMPT:
        return "exit";
    default:
        return "carving";
    }
}

std::string page_facts_json() {
    JsonText out;
    out.open('{');
    out.key("legends");
    out.open('{');
    for (const ScreenLegend& screen : LEGENDS) {
        out.key(screen.kind);
        out.open('[');
        for (size_t i = 0; i < screen.count; i++) {
            out.open('[');
            out.text(screen.lines[i].keys);
            out.text(screen.lines[i].meaning);
            out.close(']');
        }
        out.close(']');
    }
    out.close('}');
    out.key("taps");
    out.open('{');
    for (const ScreenLegend& screen : LEGENDS) {
        out.key(screen.kind);
        out.open('[');
        for (size_t i = 0; i < screen.count; i++) {
            out.text(screen.lines[i].taps);
        }
        out.close(']');
    }
    out.close('}');
    out.key("screens");
    out.open('{');
    for (const ScreenLegend& screen : LEGENDS) {
        out.key(screen.kind);
        out.text(screen.screen);
    }
    out.close('}');

    out.key("paper");
    out.open('{');
    out.field("columns", PAPER_COLUMNS);
    out.field("rows", PAPER_ROWS);
    out.field("rowBytes", PAPER_ROW_BYTES);
    out.field("widthPoints", PAPER_WIDTH_POINTS);
    out.field("heightPoints", PAPER_HEIGHT_POINTS);
    out.field("leftPoints", PAPER_LEFT_MARGIN_POINTS);
    out.field("columnPoints", PAPER_COLUMN_POINTS);
    out.field("rowPoints", PAPER_ROW_POINTS);
    out.close('}');

    out.key("map");
    out.open('{');
    out.field("pixelsPerCell", MAP_DEFAULT_PPG);
    out.key("shapes");
    out.open('{');
    out.field("rect", SHAPE_RECT);
    out.field("line", SHAPE_LINE);
    out.field("frame", SHAPE_FRAME);
    out.close('}');
    out.key("caps");
    out.open('{');
    out.field("butt", CAP_BUTT);
    out.field("square", CAP_SQUARE);
    out.field("round", CAP_ROUND);
    out.close('}');
    out.key("drawing");
    out.open('{');
    out.field("width", offsetof(MapDrawing, width));
    out.field("height", offsetof(MapDrawing, height));
    out.field("crisp", offsetof(MapDrawing, crisp));
    out.field("count", offsetof(MapDrawing, count));
    out.field("items", offsetof(MapDrawing, items));
    out.close('}');
    out.key("primitive");
    out.open('{');
    out.field("size", sizeof(MapPrimitive));
    out.field("shape", offsetof(MapPrimitive, shape));
    out.field("cap", offsetof(MapPrimitive, cap));
    out.field("colour", offsetof(MapPrimitive, colour));
    out.field("x1", offsetof(MapPrimitive, x1));
    out.field("y1", offsetof(MapPrimitive, y1));
    out.field("x2", offsetof(MapPrimitive, x2));
    out.field("y2", offsetof(MapPrimitive, y2));
    out.field("width", offsetof(MapPrimitive, width));
    out.close('}');
    out.close('}');
    out.close('}');
    return out.done();
}

std::string page_download_base(const char* file_name) {
    const char* base = file_name;
    for (const char* at = file_name; *at != '\0'; at++) {
        if (*at == '/' || *at == '\\') {
            base = at + 1;
        }
    }
    std::string name(base);
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name.empty() ? std::string("untitled") : name;
}

std::string page_status_row() {
    std::string row;
    for (int16_t column = 0; column < TEXT_COLUMNS; column++) {
        uint8_t ch = vga.cells[0][column];
        row.push_back(ch >= 32 && ch < 127 ? static_cast<char>(ch) : ' ');
    }
    row.erase(row.find_last_not_of(' ') + 1);
    return row;
}
