// The SVG writer of the map pictures: the primitives become elements in grid cells, grouped
// by kind, their shared paint gathered into one style rule per kind and element.
#include "maps/svg.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

namespace {

// A number in at most three decimals, without a trailing zero or a leading "0.".
std::string number(double value) {
    // Rounding to whole thousandths first keeps the rest in integers, so the text never has an
    // exponent or a stray digit: -0.25 becomes -250 and then "-.25", 2.5 becomes "2.5", and 0.0004
    // rounds to 0 and gives "0".
    long long m = std::llround(value * 1000.0);
    std::string text = m < 0 ? "-" : "";
    unsigned long long a = static_cast<unsigned long long>(m < 0 ? -m : m);
    unsigned long long whole = a / 1000;
    unsigned long long thousandths = a % 1000;
    // The whole part may be left out only when decimals follow; zero itself still needs its "0".
    if (whole != 0 || thousandths == 0) {
        text += std::to_string(whole);
    }
    if (thousandths != 0) {
        char digits[8];
        snprintf(digits, sizeof digits, ".%03llu", thousandths);
        std::string fraction(digits);
        // This stops before the point, because thousandths is not zero and so at least one digit
        // other than 0 remains.
        while (fraction.back() == '0') {
            fraction.pop_back();
        }
        text += fraction;
    }
    return text == "-" ? "0" : text;
}

std::string colour(uint32_t rgb) {
    char text[8];
    // The mask keeps the number to six digits, so that "#", the digits and the terminator fill the
    // eight bytes exactly. Where both digits of each pair are equal the short form says the same:
    // 0xFFCC00 gives "#ffcc00" and then "#fc0".
    snprintf(text, sizeof text, "#%06x", rgb & 0xFFFFFFu);
    if (text[1] == text[2] && text[3] == text[4] && text[5] == text[6]) {
        return std::string{'#', text[1], text[3], text[5]};
    }
    return text;
}

// Works a character at a time on the source, so the "&" of an entity it has just written is not
// escaped again. The text must not be null.
std::string escaped(const char* text) {
    std::string out;
    for (const char* p = text; *p != '\0'; p++) {
        switch (*p) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += *p;
        }
    }
    return out;
}

// Indexed by a line primitive's cap, so the order must match the cap values.
const char* const CAP_NAMES[] = {"butt", "square", "round"};

// The paint properties an element may have, in the order they are written.
enum Property { FILL, STROKE, STROKE_WIDTH, LINECAP, FONT_FAMILY, FONT_SIZE, ANCHOR, PROPERTIES };
// In the order of Property. The names serve both as CSS properties in the style block and as
// attributes on an element, which SVG spells alike for these.
const char* const CSS_NAMES[PROPERTIES] = {
    "fill", "stroke", "stroke-width", "stroke-linecap", "font-family", "font-size", "text-anchor"};

struct Element {
    uint8_t kind;
    int8_t in_legend;
    const char* tag;               // "path", "rect", "circle", "text"
    std::string geometry;          // its attributes of place and size, each with a leading blank
    std::string content;           // a text's words
    std::string paint[PROPERTIES]; // empty: not set
};

// A filled rectangle as a closed subpath.
std::string box_path(double x1, double y1, double x2, double y2) {
    // The corners may come in any order. The sides are relative moves from the top-left corner,
    // and the closing z draws the fourth: corners (1, 2) and (3, 2.5) give "M1 2h2v.5h-2z".
    double x = std::fmin(x1, x2);
    double y = std::fmin(y1, y2);
    return "M" + number(x) + " " + number(y) + "h" + number(std::fabs(x2 - x1)) + "v" +
           number(std::fabs(y2 - y1)) + "h" + number(-std::fabs(x2 - x1)) + "z";
}

std::string rect_geometry(double x1, double y1, double x2, double y2) {
    return " x=\"" + number(std::fmin(x1, x2)) + "\" y=\"" + number(std::fmin(y1, y2)) +
           "\" width=\"" + number(std::fabs(x2 - x1)) + "\" height=\"" +
           number(std::fabs(y2 - y1)) + "\"";
}

// Goes through the primitives once, in drawing order, which is also the painting order of the
// result. One element may take in several primitives, in which case i is moved on to the last one
// used. Adding the origin turns picture coordinates into grid cells, to match the viewBox that
// map_svg writes.
std::vector<Element> elements_of(const MapDrawing* d) {
    std::vector<Element> out;
    double ox = d->origin_x;
    double oy = d->origin_y;
    // The words lie in a list of their own: the nth text primitive takes texts[n]. The counter
    // therefore has to advance for a text without words too, or later labels would get the wrong
    // ones.
    int32_t next_text = 0;
    for (int32_t i = 0; i < d->count; i++) {
        const MapPrimitive& p = d->items[i];
        double x1 = p.x1 + ox;
        double y1 = p.y1 + oy;
        double x2 = p.x2 + ox;
        double y2 = p.y2 + oy;
        Element e{p.kind, p.in_legend, "path", "", "", {}};
        switch (p.shape) {
        case SHAPE_RECT: {
            const MapPrimitive* q = i + 1 < d->count ? &d->items[i + 1] : nullptr;
            if (p.kind == KIND_BACKGROUND) {
                e.tag = "rect";
                e.geometry = rect_geometry(x1, y1, x2, y2);
                e.paint[FILL] = colour(p.colour);
                break;
            }
            // The coordinates are compared exactly, so a frame is joined to its fill only when
            // both were given the very same corners.
            if (q != nullptr && q->shape == SHAPE_FRAME && q->kind == p.kind && q->x1 == p.x1 &&
                q->y1 == p.y1 && q->x2 == p.x2 && q->y2 == p.y2) {
                // A filled box with its outline: one rectangle.
                e.tag = "rect";
                e.geometry = rect_geometry(x1, y1, x2, y2);
                e.paint[FILL] = colour(p.colour);
                e.paint[STROKE] = colour(q->colour);
                e.paint[STROKE_WIDTH] = number(q->width);
                // The frame is now this rectangle's stroke; without the skip it would be drawn a
                // second time.
                i++;
                break;
            }
            // Filled rectangles of one colour one after another in a group: one path.
            std::string d_text = box_path(x1, y1, x2, y2);
            // Gathers the rectangles that follow while kind, colour and legend membership stay the
            // same. One that is followed by its own frame ends the run, since it is to become a
            // stroked rectangle: of three alike where the third has a frame, the first two make
            // one path and the third is left for the next round.
            while (i + 1 < d->count) {
                const MapPrimitive& n = d->items[i + 1];
                const MapPrimitive* after = i + 2 < d->count ? &d->items[i + 2] : nullptr;
                bool boxed = after != nullptr && after->shape == SHAPE_FRAME && after->x1 == n.x1 &&
                             after->y1 == n.y1 && after->x2 == n.x2 && after->y2 == n.y2;
                if (n.shape != SHAPE_RECT || n.kind != p.kind || n.in_legend != p.in_legend ||
                    n.colour != p.colour || boxed || p.kind == KIND_BACKGROUND) {
                    break;
                }
                d_text += box_path(n.x1 + ox, n.y1 + oy, n.x2 + ox, n.y2 + oy);
                i++;
            }
            e.geometry = " d=\"" + d_text + "\"";
            e.paint[FILL] = colour(p.colour);
            break;
        }
        case SHAPE_FRAME:
            e.tag = "rect";
            e.geometry = rect_geometry(x1, y1, x2, y2);
            // An unset fill means black in SVG and would cover what lies inside the frame.
            e.paint[FILL] = "none";
            e.paint[STROKE] = colour(p.colour);
            e.paint[STROKE_WIDTH] = number(p.width);
            break;
        case SHAPE_DISC:
        case SHAPE_RING:
            e.tag = "circle";
            // For a disc or ring, x1 and y1 are the centre and x2 is the radius. A radius is a
            // length, so it is taken from p.x2 without the origin added.
            e.geometry =
                " cx=\"" + number(x1) + "\" cy=\"" + number(y1) + "\" r=\"" + number(p.x2) + "\"";
            if (p.shape == SHAPE_DISC) {
                e.paint[FILL] = colour(p.colour);
            } else {
                e.paint[FILL] = "none";
                e.paint[STROKE] = colour(p.colour);
                e.paint[STROKE_WIDTH] = number(p.width);
            }
            break;
        case SHAPE_TEXT: {
            e.tag = "text";
            // SVG places text by its baseline, so y is shifted by a share of the font size, which
            // a text primitive carries in width.
            e.geometry =
                " x=\"" + number(x1) + "\" y=\"" + number(y1 + TEXT_BASELINE * p.width) + "\"";
            e.content = next_text < d->text_count ? escaped(d->texts[next_text].text) : "";
            next_text++;
            e.paint[FILL] = colour(p.colour);
            e.paint[FONT_FAMILY] = "sans-serif";
            e.paint[FONT_SIZE] = number(p.width) + "px";
            // A text has no line ends; its cap field holds the alignment instead.
            e.paint[ANCHOR] = p.cap == TEXT_LEFT ? "start" : "middle";
            break;
        }
        default: {
            std::string d_text = "M" + number(x1) + " " + number(y1);
            // A level or upright line needs only the coordinate that changes: (1, 2) to (4, 2) is
            // "M1 2H4". A line of no length takes the L form, which keeps a segment in the path
            // for a round or square cap to show.
            if (y1 == y2 && x1 != x2) {
                d_text += "H" + number(x2);
            } else if (x1 == x2 && y1 != y2) {
                d_text += "V" + number(y2);
            } else {
                d_text += "L" + number(x2) + " " + number(y2);
            }
            e.geometry = " d=\"" + d_text + "\"";
            e.paint[FILL] = "none";
            e.paint[STROKE] = colour(p.colour);
            e.paint[STROKE_WIDTH] = number(p.width);
            // A cap of 3 or more would read past the names and is drawn as butt.
            e.paint[LINECAP] = CAP_NAMES[p.cap < 3 ? p.cap : 0];
            break;
        }
        }
        out.push_back(e);
    }
    return out;
}

// What every element of one kind and tag shares: a property's value when all of them have
// the same one, else nothing (each element then says its own).
struct Rule {
    // The first element sets the values and marks all of them shared. After that a mark can only
    // be taken away, so the order of the elements does not affect the outcome.
    bool seen = false;
    std::string value[PROPERTIES];
    bool shared[PROPERTIES] = {};
};

using RuleKey = std::pair<uint8_t, std::string>;

} // namespace

// Works in two passes over the elements, because the style block comes before the shapes and has
// to know which paint they share. The first pass fills the rules; the second writes the shapes and
// leaves out what a rule already says.
std::string map_svg(const MapDrawing* d, int32_t pixels_per_cell) {
    std::vector<Element> elements = elements_of(d);
    std::map<RuleKey, Rule> rules;
    for (const Element& e : elements) {
        if (e.kind == KIND_BACKGROUND) {
            // The background is written outside the kind groups, where no class rule would reach
            // it, so it keeps its paint as attributes.
            continue;
        }
        // The tag is part of the key so that a kind's filled rectangles do not spoil what its
        // stroked paths have in common.
        Rule& r = rules[RuleKey{e.kind, e.tag}];
        for (int k = 0; k < PROPERTIES; k++) {
            if (!r.seen) {
                r.value[k] = e.paint[k];
                r.shared[k] = true;
            } else if (r.value[k] != e.paint[k]) {
                // An unset property counts as a value here, so one element that lacks a stroke is
                // enough to keep the stroke out of the rule.
                r.shared[k] = false;
            }
        }
        r.seen = true;
    }

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           number(d->width * pixels_per_cell) + "\" height=\"" +
           number(d->height * pixels_per_cell) + "\" viewBox=\"" + number(d->origin_x) + " " +
           number(d->origin_y) + " " + number(d->width) + " " + number(d->height) + "\"" +
           (d->crisp ? " shape-rendering=\"crispEdges\"" : "") + ">\n<style>\n";
    // The map is ordered by kind and then by tag, so the rules come out in the same order however
    // the elements were mixed.
    for (const auto& [key, rule] : rules) {
        std::string body;
        for (int k = 0; k < PROPERTIES; k++) {
            // A property that is shared but empty is one that no element of the rule sets.
            if (rule.shared[k] && !rule.value[k].empty()) {
                body += std::string(body.empty() ? "" : ";") + CSS_NAMES[k] + ":" + rule.value[k];
            }
        }
        if (!body.empty()) {
            // The child selector keeps the legend's own rule from reaching the samples, which lie
            // one group deeper.
            out +=
                "." + std::string(map_kind_name(key.first)) + ">" + key.second + "{" + body + "}\n";
        }
    }
    out += "</style>\n";

    // Groups: a run of elements of one kind is one group; the legend's elements lie in one
    // group of class "legend", its samples in groups of their own kinds inside it.
    bool in_legend = false;
    int16_t open_kind = -1; // the kind group open now (inside the legend's, when in_legend)
    for (const Element& e : elements) {
        bool legend = e.in_legend != 0;
        // -1 stands for no kind group: the background lies directly in the document, and the
        // legend's own elements directly in the legend group, which already has their class.
        int16_t kind = e.kind == KIND_BACKGROUND || (legend && e.kind == KIND_LEGEND) ? -1 : e.kind;
        // Crossing into the legend ends the kind group even when the kind stays the same. From a
        // wall to a wall sample, the wall group closes, the legend group opens and a new wall
        // group opens inside it; the inner group has to close first for the tags to nest.
        if (legend != in_legend || kind != open_kind) {
            if (open_kind >= 0) {
                out += "</g>\n";
            }
            if (legend != in_legend) {
                out += legend ? "<g class=\"legend\">\n" : "</g>\n";
                in_legend = legend;
            }
            open_kind = kind;
            if (kind >= 0) {
                out += "<g class=\"" + std::string(map_kind_name(static_cast<uint8_t>(kind))) +
                       "\">\n";
            }
        }
        out += "<" + std::string(e.tag) + e.geometry;
        auto rule = rules.find(RuleKey{e.kind, e.tag});
        for (int k = 0; k < PROPERTIES; k++) {
            bool shared =
                e.kind != KIND_BACKGROUND && rule != rules.end() && rule->second.shared[k];
            // In SVG a style rule wins over such an attribute, which does no harm because a
            // property is written in one place or the other, not both.
            if (!shared && !e.paint[k].empty()) {
                out += std::string(" ") + CSS_NAMES[k] + "=\"" + e.paint[k] + "\"";
            }
        }
        if (std::string(e.tag) == "text") {
            out += ">" + e.content + "</text>\n";
        } else {
            out += "/>\n";
        }
    }
    // The last groups are still open after the loop, and they close from the inside out.
    if (open_kind >= 0) {
        out += "</g>\n";
    }
    if (in_legend) {
        out += "</g>\n";
    }
    out += "</svg>\n";
    return out;
}

bool map_write_svg(const MapDrawing* drawing, int32_t pixels_per_cell, FILE* stream) {
    std::string text = map_svg(drawing, pixels_per_cell);
    // True means that the stream took every byte. Stdio may still hold some of them in its buffer,
    // so a write error can also show up later, at a flush or close.
    return fwrite(text.data(), 1, text.size(), stream) == text.size();
}
