// End-to-end tests of corrix-map: the program run on the sampler maze (every side code, two
// boundaries whose bytes disagree, cells on the grid's edge) and on mazes corrix itself carves,
// its outputs read back with readers of their own: libpng for the pictures, glib's XML parser
// for SVG, poppler's tools for PDF, nlohmann/json and glib's base64 decoder for the VTT and
// JSON files. The screen style is compared pixel for pixel with corrix's own screenshot.
#include "files.h"
#include "process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glib.h>
#include <png.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, rows top to bottom
    bool read = false;
    std::tuple<int, int, int> at(int x, int y) const {
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

Picture read_picture(png_image* image, bool begun) {
    Picture p;
    if (!begun) {
        return p;
    }
    image->format = PNG_FORMAT_RGB;
    p.width = static_cast<int>(image->width);
    p.height = static_cast<int>(image->height);
    p.rgb.resize(PNG_IMAGE_SIZE(*image));
    p.read = png_image_finish_read(image, nullptr, p.rgb.data(), 0, nullptr) != 0;
    png_image_free(image);
    return p;
}

Picture read_png(const std::string& path) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return read_picture(&image, png_image_begin_read_from_file(&image, path.c_str()) != 0);
}

Picture read_png_bytes(const std::vector<uint8_t>& bytes) {
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    return read_picture(&image,
                        png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()) != 0);
}

const std::tuple<int, int, int> BLACK{0, 0, 0};
const std::tuple<int, int, int> WHITE{255, 255, 255};

// Smoothed print-style pictures: ink is near black, paper near white (a faint grid line may
// cross it).
bool ink(std::tuple<int, int, int> c) {
    return std::get<0>(c) < 64 && std::get<1>(c) < 64 && std::get<2>(c) < 64;
}
bool paper(std::tuple<int, int, int> c) {
    return std::get<0>(c) > 200 && std::get<1>(c) > 200 && std::get<2>(c) > 200;
}

class MapToolTest : public ::testing::Test {
  protected:
    // Runs a program (a path, or a name looked up on PATH) in the work folder, leaving there
    // only what the program itself wrote.
    ProcessRun spawn(const std::string& program, const std::vector<std::string>& args) const {
        ProcessRun run = run_process(program, args, dir.path());
        fs::remove(dir.file(".stdout"));
        fs::remove(dir.file(".stderr"));
        return run;
    }

    ProcessRun map(const std::vector<std::string>& args) const { return spawn(MAP_BINARY, args); }

    // corrix headless with a key script.
    ProcessRun corrix(std::vector<std::string> args, const std::string& keys) const {
        dir.write("keys.txt", keys);
        args.insert(args.begin(), {"--headless", "--keys=keys.txt"});
        ProcessRun o = spawn(CORRIX_BINARY, args);
        fs::remove(dir.file("keys.txt"));
        return o;
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    const std::string sampler = std::string(CORRIX_FIXTURES) + "/mazes/sampler.dat";
};

// Compares a corrix-map screen-style picture at 10 pixels a cell with the 640 x 480 screen,
// the picture's top-left pixel lying on screen pixel (left, top).
void expect_screen(const Picture& screen, const Picture& map, int left, int top) {
    int differing = 0;
    for (int y = 0; y < map.height; y++) {
        for (int x = 0; x < map.width; x++) {
            int sx = left + x;
            int sy = top + y;
            // Off the screen, and on the status line above the field, the picture is black.
            auto expected =
                (sx >= 0 && sx < 640 && sy >= 16 && sy < 480) ? screen.at(sx, sy) : BLACK;
            if (map.at(x, y) != expected && differing++ < 5) {
                ADD_FAILURE() << "pixel " << x << "," << y << " (screen " << sx << "," << sy
                              << ") differs";
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(MapToolTest, TheScreenStyleIsThePlanViewPixelForPixel) {
    // The sampler as corrix shows it, and a maze corrix carves and saves itself.
    ASSERT_EQ(corrix({"-i" + sampler}, "<shot sampler.png><esc>Y").exit_code, 0);
    // The plan draws a listed cell's sides in list order, later over earlier, and a loaded
    // maze is listed column by column: the carved maze is shown again as loaded.
    ASSERT_EQ(corrix({"--seed=7", "-n700"}, "Scarved.dat<enter><esc>Y").exit_code, 0);
    ASSERT_EQ(corrix({"-icarved.dat"}, "<shot carved.png><esc>Y").exit_code, 0);
    struct Case {
        std::string maze;
        std::string shot;
        std::vector<std::string> options;
        int left; // the picture's top-left pixel on the screen
        int top;
    };
    const Case cases[] = {
        {sampler, "sampler.png", {"--whole"}, 40, 16},
        {sampler, "sampler.png", {}, 30, 6}, // from cell (-1, -1): margin off the field
        {dir.file("carved.dat"), "carved.png", {"--whole"}, 40, 16},
    };
    Picture carved = read_png(dir.file("carved.png"));
    Picture shown = read_png(dir.file("sampler.png"));
    ASSERT_TRUE(carved.read && shown.read);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot + (c.options.empty() ? " cropped" : " whole"));
        std::vector<std::string> args = {"export", c.maze, "map.png", "--style=screen", "--ppg=10"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessRun o = map(args);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        Picture picture = read_png(dir.file("map.png"));
        ASSERT_TRUE(picture.read);
        if (c.options.empty()) {
            EXPECT_EQ(picture.width, 70);
            EXPECT_EQ(picture.height, 50);
        } else {
            EXPECT_EQ(picture.width, 600);
            EXPECT_EQ(picture.height, 450);
        }
        expect_screen(c.shot == "carved.png" ? carved : shown, picture, c.left, c.top);
    }
}

TEST_F(MapToolTest, PrintStylePngShowsWallsDoorsFloorsAndTheRoute) {
    ProcessRun o = map({"export", sampler, "map.png", "--ppg=40", "--route=2,0:1,2"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    Picture p = read_png(dir.file("map.png"));
    ASSERT_TRUE(p.read);
    // The listed cells span columns 0..4 and rows 0..2: with a cell of margin, 7 x 5 cells.
    EXPECT_EQ(p.width, 7 * 40);
    EXPECT_EQ(p.height, 5 * 40);
    // Cell (x, y) of the grid has its top-left corner at ((x + 1) * 40, (y + 1) * 40).
    auto grid = [](double x, double y) {
        return std::make_pair(int((x + 1) * 40), int((y + 1) * 40));
    };
    struct Spot {
        const char* what;
        double x, y; // grid cells
        bool inked;
    };
    const Spot spots[] = {
        {"north wall of (0,0)", 0.5, 0.0, true},
        {"wall over open between (2,0) and (2,1)", 2.5, 1.0, true},
        {"unset west side of (1,2)", 1.0, 2.5, true},
        {"inside the door box south of (0,0)", 0.5, 1.0, false},
        {"the door box's frame", 0.5, 1.0 - 0.12, true},
        {"the door's wall stub", 0.1, 1.0, true},
        {"the open side between (0,0) and (1,0)", 1.0, 0.5, false},
        {"the arch's gap between (0,1) and (1,1)", 1.0, 1.5, false},
        {"the floor of (4,1)", 4.5, 1.5, false},
        {"the byte 7 east of (2,1)", 3.0, 1.5, false},
        {"margin", -0.5, -0.5, false},
    };
    for (const Spot& s : spots) {
        auto [x, y] = grid(s.x, s.y);
        auto c = p.at(x, y);
        EXPECT_TRUE(s.inked ? ink(c) : paper(c)) << s.what;
    }
    // The route from (2,0) runs west to (1,0), then south through (1,1) to (1,2): red.
    for (auto [cx, cy] : {std::pair{2.0, 0.5}, std::pair{1.5, 0.5}, std::pair{1.5, 1.7}}) {
        auto [x, y] = grid(cx, cy);
        auto [r, g, b] = p.at(x, y);
        EXPECT_GT(r, 150) << cx << "," << cy;
        EXPECT_LT(g, 80) << cx << "," << cy;
        EXPECT_LT(b, 80) << cx << "," << cy;
    }
    auto [x, y] = grid(0.5, 0.5);
    EXPECT_TRUE(paper(p.at(x, y))) << "no route through (0,0)";
}

// The start tags of an XML document, with their attributes, as glib's parser sees them.
struct Element {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string attribute(const std::string& key) const {
        for (const auto& [k, v] : attributes) {
            if (k == key) {
                return v;
            }
        }
        return "";
    }
};

// A wall path of the SVG, "M x y H x2" or "M x y V y2" in grid cells, as the line it lies on
// and the stretch along it.
struct WallPath {
    char along; // 'h' (y = line) or 'v' (x = line)
    double line;
    double from;
    double to;
};

bool read_wall(const std::string& d, WallPath* w) {
    std::istringstream in(d);
    char m = 0;
    char axis = 0;
    double x = 0, y = 0, end = 0;
    in >> m >> x >> y >> axis >> end;
    if (in.fail() || m != 'M' || (axis != 'H' && axis != 'V')) {
        return false;
    }
    std::string rest;
    in >> rest;
    if (!rest.empty()) {
        return false;
    }
    if (axis == 'H') {
        *w = WallPath{'h', y, std::min(x, end), std::max(x, end)};
    } else {
        *w = WallPath{'v', x, std::min(y, end), std::max(y, end)};
    }
    return true;
}

// The classes of the groups an SVG holds, the paths in its wall groups, and how many style
// elements it has.
struct SvgContents {
    std::vector<Element> elements;
    std::set<std::string> classes;
    std::vector<WallPath> walls;
    int styles = 0;
};

// Start and end tags with their nesting, to know which group a path lies in.
bool parse_svg(const std::string& text, SvgContents* svg_out) {
    struct State {
        SvgContents* out;
        std::vector<std::string> open; // the classes of the open groups
        bool bad_wall = false;
    } state{svg_out, {}};
    GMarkupParser parser = {};
    parser.start_element = [](GMarkupParseContext*, const gchar* name, const gchar** keys,
                              const gchar** values, gpointer data, GError**) {
        auto* st = static_cast<State*>(data);
        Element e{name, {}};
        for (int i = 0; keys[i] != nullptr; i++) {
            e.attributes.emplace_back(keys[i], values[i]);
        }
        st->out->elements.push_back(e);
        std::string n = name;
        if (n == "style") {
            st->out->styles++;
        }
        if (n == "g") {
            st->open.push_back(e.attribute("class"));
            st->out->classes.insert(e.attribute("class"));
        }
        if (n == "path" && !st->open.empty() && st->open.back() == "wall") {
            WallPath w;
            if (read_wall(e.attribute("d"), &w)) {
                st->out->walls.push_back(w);
            } else {
                st->bad_wall = true;
            }
        }
    };
    parser.end_element = [](GMarkupParseContext*, const gchar* name, gpointer data, GError**) {
        auto* st = static_cast<State*>(data);
        if (std::string(name) == "g") {
            st->open.pop_back();
        }
    };
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, G_MARKUP_DEFAULT_FLAGS, &state, nullptr);
    GError* error = nullptr;
    bool ok = g_markup_parse_context_parse(context, text.data(), static_cast<gssize>(text.size()),
                                           &error) &&
              g_markup_parse_context_end_parse(context, &error);
    if (error != nullptr) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    g_markup_parse_context_free(context);
    EXPECT_FALSE(state.bad_wall) << "a wall that is not one straight run";
    return ok;
}

TEST_F(MapToolTest, SvgInCellsWithGroupsByKindAndOnePathAWallRun) {
    dir.write("labels.txt", "0,0 Entry\n4,1 Lair\n");
    ProcessRun o = map({"export", sampler, "map.svg", "--ppg=10", "--route=2,0:1,2",
                        "--labels=labels.txt", "--legend"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    SvgContents svg;
    ASSERT_TRUE(parse_svg(read_file(dir.file("map.svg")), &svg));
    ASSERT_FALSE(svg.elements.empty());
    EXPECT_EQ(svg.elements[0].name, "svg");
    // The viewBox in cells of the grid: the listed cells span columns 0..4 and rows 0..2, and a
    // margin of a cell makes the map 7 x 5 from cell (-1, -1); the legend widens it.
    std::istringstream box(svg.elements[0].attribute("viewBox"));
    double bx = 0, by = 0, bw = 0, bh = 0;
    box >> bx >> by >> bw >> bh;
    EXPECT_EQ(bx, -1);
    EXPECT_EQ(by, -1);
    EXPECT_GT(bw, 7);
    EXPECT_GE(bh, 5);
    EXPECT_EQ(svg.elements[0].attribute("width"), std::to_string(int(bw * 10)));
    EXPECT_EQ(svg.styles, 1);
    // "Entry" is too wide to be read in its cell at a third of a cell's height: it goes to the
    // room key beside the map.
    EXPECT_EQ(svg.classes, (std::set<std::string>{"floor", "grid", "wall", "door", "arch", "route",
                                                  "start", "exit", "label", "legend", "key"}));

    // Without the legend's samples (the same map alone): every wall boundary of the sampler
    // (unset sides and the wall over open between (2,0) and (2,1) included) lies wholly under
    // one wall path; the middle of every other boundary under none; no two paths on one line
    // touch, as they would had a straight run been left in pieces.
    ProcessRun alone = map({"export", sampler, "alone.svg"});
    ASSERT_EQ(alone.exit_code, 0) << alone.err;
    SvgContents plain;
    ASSERT_TRUE(parse_svg(read_file(dir.file("alone.svg")), &plain));
    const std::set<std::tuple<char, int, int>> walls = {
        {'h', 0, 0}, {'h', 0, 2}, {'h', 1, 2}, {'h', 1, 4}, {'h', 2, 0}, {'h', 2, 2}, {'h', 2, 4},
        {'v', 0, 1}, {'v', 1, 2}, {'v', 2, 2}, {'v', 3, 0}, {'v', 4, 1}, {'v', 5, 1},
    };
    // The other boundaries of listed cells: doors, arches, open sides, the byte 7.
    const std::set<std::tuple<char, int, int>> others = {
        {'h', 0, 1}, {'h', 1, 0}, {'h', 1, 1}, {'h', 2, 1}, {'h', 3, 1}, {'v', 0, 0},
        {'v', 1, 0}, {'v', 2, 0}, {'v', 1, 1}, {'v', 2, 1}, {'v', 3, 1},
    };
    auto covered = [&](char along, double line, double from, double to) {
        for (const WallPath& w : plain.walls) {
            if (w.along == along && w.line == line && w.from <= from + 1e-9 && w.to >= to - 1e-9) {
                return true;
            }
        }
        return false;
    };
    for (const auto& [along, line, at] : walls) {
        EXPECT_TRUE(covered(along, line, at, at + 1)) << along << " " << line << " " << at;
    }
    for (const auto& [along, line, at] : others) {
        EXPECT_FALSE(covered(along, line, at + 0.45, at + 0.55))
            << along << " " << line << " " << at;
    }
    for (size_t a = 0; a < plain.walls.size(); a++) {
        for (size_t b = a + 1; b < plain.walls.size(); b++) {
            const WallPath& p = plain.walls[a];
            const WallPath& q = plain.walls[b];
            if (p.along == q.along && p.line == q.line) {
                EXPECT_TRUE(p.to < q.from || q.to < p.from)
                    << "two paths touch on " << p.along << " " << p.line;
            }
        }
    }
}

nlohmann::json read_json(const std::string& path) {
    return nlohmann::json::parse(read_file(path));
}

TEST_F(MapToolTest, UniversalVttFilesForTheTabletops) {
    for (const char* name : {"map.dd2vtt", "map.uvtt"}) {
        SCOPED_TRACE(name);
        ProcessRun o = map({"export", sampler, name, "--ppg=30"});
        ASSERT_EQ(o.exit_code, 0) << o.err;
        std::string text = read_file(dir.file(name));
        nlohmann::json j = nlohmann::json::parse(text);
        EXPECT_EQ(j["format"], 0.3);
        EXPECT_EQ(j["resolution"]["map_origin"]["x"], 0);
        EXPECT_EQ(j["resolution"]["map_origin"]["y"], 0);
        EXPECT_EQ(j["resolution"]["map_size"]["x"], 7);
        EXPECT_EQ(j["resolution"]["map_size"]["y"], 5);
        EXPECT_EQ(j["resolution"]["pixels_per_grid"], 30);
        EXPECT_EQ(j["objects_line_of_sight"], nlohmann::json::array());
        EXPECT_EQ(j["lights"], nlohmann::json::array());
        EXPECT_EQ(j["environment"]["baked_lighting"], true);
        EXPECT_EQ(j["environment"]["ambient_light"], "ffffffff");
        // Walls as polylines of two points; the outline is closed wherever it is no door:
        // the arch on the grid's west edge, the byte 7 east of (2,1), the open south of (1,2).
        std::set<std::tuple<char, int, int>> units;
        for (const auto& wall : j["line_of_sight"]) {
            ASSERT_EQ(wall.size(), 2u);
            int ax = wall[0]["x"].get<int>() - 1, ay = wall[0]["y"].get<int>() - 1;
            int bx = wall[1]["x"].get<int>() - 1, by = wall[1]["y"].get<int>() - 1;
            if (ay == by) {
                for (int x = std::min(ax, bx); x < std::max(ax, bx); x++) {
                    units.insert({'h', ay, x});
                }
            } else {
                for (int y = std::min(ay, by); y < std::max(ay, by); y++) {
                    units.insert({'v', ax, y});
                }
            }
        }
        const std::set<std::tuple<char, int, int>> walls = {
            {'h', 0, 0}, {'h', 0, 2}, {'h', 1, 2}, {'h', 1, 4}, {'h', 2, 0}, {'h', 2, 2},
            {'h', 2, 4}, {'h', 3, 1}, {'v', 0, 0}, {'v', 0, 1}, {'v', 1, 2}, {'v', 2, 2},
            {'v', 3, 0}, {'v', 3, 1}, {'v', 4, 1}, {'v', 5, 1},
        };
        EXPECT_EQ(units, walls);
        EXPECT_EQ(j["line_of_sight"].size(), 14u);
        // Doors: midpoint, two ends, quarter turn for a door across a vertical boundary.
        std::set<std::tuple<double, double, double>> portals;
        for (const auto& p : j["portals"]) {
            EXPECT_EQ(p["closed"], true);
            EXPECT_EQ(p["freestanding"], false);
            ASSERT_EQ(p["bounds"].size(), 2u);
            double mx = (p["bounds"][0]["x"].get<double>() + p["bounds"][1]["x"].get<double>()) / 2;
            double my = (p["bounds"][0]["y"].get<double>() + p["bounds"][1]["y"].get<double>()) / 2;
            EXPECT_EQ(p["position"]["x"].get<double>(), mx);
            EXPECT_EQ(p["position"]["y"].get<double>(), my);
            portals.insert({mx, my, p["rotation"].get<double>()});
        }
        const std::set<std::tuple<double, double, double>> doors = {
            {2.5, 1.0, 0.0}, {1.5, 2.0, 0.0}, {2.5, 3.0, 0.0}, {3.0, 2.5, M_PI / 2}};
        EXPECT_EQ(portals, doors);
        // The picture: the print style at 30 pixels a cell, base64 without prefix or breaks.
        std::string image = j["image"];
        EXPECT_EQ(image.find("data:"), std::string::npos);
        EXPECT_EQ(image.find('\n'), std::string::npos);
        gsize length = 0;
        guchar* bytes = g_base64_decode(image.c_str(), &length);
        Picture p = read_png_bytes(std::vector<uint8_t>(bytes, bytes + length));
        g_free(bytes);
        ASSERT_TRUE(p.read);
        EXPECT_EQ(p.width, 210);
        EXPECT_EQ(p.height, 150);
        EXPECT_TRUE(ink(p.at(45, 30)));    // the north wall of (0,0)
        EXPECT_TRUE(paper(p.at(165, 75))); // the floor of (4,1)
    }
    // Labels, a room key and a legend leave the picture the grid's own size: nothing is set
    // beside the map, whose pixels the tabletop lays on the file's cells.
    dir.write("rooms.txt", "0,0 Gate\n1,1 A name far too long for its cell\n");
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--labels=rooms.txt"},
          std::vector<std::string>{"--labels=rooms.txt", "--key", "--legend"}}) {
        SCOPED_TRACE(extra.size());
        std::vector<std::string> args = {"export", sampler, "keyed.dd2vtt", "--ppg=30"};
        args.insert(args.end(), extra.begin(), extra.end());
        ProcessRun o = map(args);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        nlohmann::json j = nlohmann::json::parse(read_file(dir.file("keyed.dd2vtt")));
        std::string image = j["image"];
        gsize length = 0;
        guchar* bytes = g_base64_decode(image.c_str(), &length);
        Picture p = read_png_bytes(std::vector<uint8_t>(bytes, bytes + length));
        g_free(bytes);
        ASSERT_TRUE(p.read);
        EXPECT_EQ(p.width, 7 * 30);
        EXPECT_EQ(p.height, 5 * 30);
    }
}

TEST_F(MapToolTest, JsonForPrograms) {
    ProcessRun o = map({"export", sampler, "map.json"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    nlohmann::json j = read_json(dir.file("map.json"));
    EXPECT_EQ(j["grid"]["columns"], 60);
    ASSERT_EQ(j["cells"].size(), 8u);
    EXPECT_EQ(j["cells"][7]["x"], 4);
    EXPECT_EQ(j["cells"][7]["west"], "unset");
    EXPECT_EQ(j["stats"]["passages"], 7);
    EXPECT_EQ(j["stats"]["dead_ends"], 3);
}

// The dark runs along row y of a picture: their middles, in pixels.
std::vector<double> dark_runs(const Picture& p, int y) {
    std::vector<double> middles;
    int start = -1;
    for (int x = 0; x <= p.width; x++) {
        bool dark = x < p.width && std::get<0>(p.at(x, y)) < 128;
        if (dark && start < 0) {
            start = x;
        } else if (!dark && start >= 0) {
            middles.push_back((start + x - 1) / 2.0);
            start = -1;
        }
    }
    return middles;
}

// pdfinfo's "Pages:" and the first page's size, and the text pdftotext finds. The sheets are
// worked out by hand: a sheet's printed area is the paper less a margin of 36 points each way,
// its neighbour's begins half a cell before its end, and a sheet is printed when a listed cell
// (or its walls, a tenth of a cell around it) reaches into it. The sampler's map is 7 x 5
// cells, its listed cells in the map's columns 1..3 and 5, rows 1..3.
TEST_F(MapToolTest, PdfOnOneSheetOrTiledAtAScale) {
    struct Case {
        std::vector<std::string> options;
        int pages;
        const char* size; // pdfinfo's page size
        std::vector<std::string> labels;
        std::vector<std::string> left_out;
    };
    const Case cases[] = {
        {{}, 1, "841.89 x 595.276 pts (A4)", {}, {}}, // wider than high: landscape
        {{"--paper=letter"}, 1, "792 x 612 pts (letter)", {}, {}},
        // 1008 x 720 points: three sheets across, the third all margin.
        {{"--cell=2in"}, 3, "595.276 x 841.89 pts (A4)", {"A1 of 3 × 1", "B1 of 3 × 1"}, {"C1"}},
        // A sheet all of whose share of the maze lies in the overlap with a printed
        // neighbour is left out too, taking the sheets row by row. Upright 4 x 2 prints A1,
        // B1, C1 and B2: D1 holds only a strip of (4,1) that C1 holds, A2 only a strip of
        // (1,2) that B2 holds; C2 and D2 nothing. Turned, 3 x 3 prints A1, B1, A2 and B2: A3
        // holds only a strip of (1,2) that A2 holds. As many, and upright is taken.
        {{"--cell=3in"},
         5,
         "595.276 x 841.89 pts (A4)",
         {"A1 of 4 × 2", "B1 of 4 × 2", "C1 of 4 × 2", "B2 of 4 × 2"},
         {"D1", "A2", "C2", "D2"}},
        // On letter upright 4 x 2 prints A1, B1, C1, A2 and B2 (D1's, C2's and D2's strips of
        // (4,1) lie in C1); turned, 3 x 3 prints A1, B1, A2 and B2 (C1's strip of (4,1) lies
        // in B1, C2's in B2, A3's and B3's strips of (1,2) in A2): fewer, and turned is taken.
        {{"--cell=76.2mm", "--paper=letter"},
         5,
         "792 x 612 pts (letter)",
         {"A1 of 3 × 3", "B1 of 3 × 3", "A2 of 3 × 3", "B2 of 3 × 3"},
         {"C1", "C2", "A3", "B3", "C3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? "fitted" : c.options[0]);
        std::vector<std::string> args = {"export", sampler, "map.pdf"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessRun o = map(args);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        ProcessRun info = spawn("pdfinfo", {"map.pdf"});
        ASSERT_EQ(info.exit_code, 0) << info.err;
        EXPECT_NE(info.out.find("Pages:           " + std::to_string(c.pages) + "\n"),
                  std::string::npos)
            << info.out;
        EXPECT_NE(info.out.find("Page size:       " + std::string(c.size)), std::string::npos)
            << info.out;
        ProcessRun text = spawn("pdftotext", {"map.pdf", "-"});
        ASSERT_EQ(text.exit_code, 0);
        for (const std::string& label : c.labels) {
            EXPECT_NE(text.out.find(label), std::string::npos) << label << " in " << text.out;
        }
        for (const std::string& name : c.left_out) {
            EXPECT_EQ(text.out.find(name), std::string::npos) << name << " in " << text.out;
        }
        if (!c.labels.empty()) {
            // The assembly sheet comes first and names the printed sheets.
            ProcessRun first = spawn("pdftotext", {"-f", "1", "-l", "1", "map.pdf", "-"});
            EXPECT_NE(first.out.find("Assembly"), std::string::npos) << first.out;
            EXPECT_NE(first.out.find("A1"), std::string::npos) << first.out;
            EXPECT_EQ(first.out.find("A1 of "), std::string::npos) << first.out;
        }
    }
    // 2 inches a cell on A4: 144 points a cell, a printed area 523.28 points wide, and the
    // second sheet's share of the map begins 72 points before the first one's ends, at 451.28.
    ASSERT_EQ(map({"export", sampler, "map.pdf", "--cell=2in"}).exit_code, 0);
    ASSERT_EQ(spawn("pdftoppm", {"-png", "-r", "144", "map.pdf", "page"}).exit_code, 0);
    Picture assembly = read_png(dir.file("page-1.png"));
    Picture first = read_png(dir.file("page-2.png"));
    Picture second = read_png(dir.file("page-3.png"));
    ASSERT_TRUE(assembly.read && first.read && second.read);
    auto dark = [&](int x, int y) { return std::get<0>(first.at(2 * x, 2 * y)) < 128; };
    EXPECT_TRUE(dark(36 - 10, 36)) << "horizontal crop mark at the top left";
    EXPECT_TRUE(dark(36, 36 - 10)) << "vertical crop mark at the top left";
    EXPECT_FALSE(dark(36 - 10, 36 - 10));
    // The north wall of (0,0) lies one cell (144 points) in from the printed area's corner.
    EXPECT_TRUE(dark(36 + 144 + 72, 36 + 144));
    // Along the middle of the sampler's row 1 (map row 2.5), the second sheet shows the walls
    // west and east of (4,1), at map x 720 and 864 points: 36 + 720 - 451.28 and 36 + 864 -
    // 451.28 on the page. Without the overlap they would lie 72 points further left, with a
    // whole cell of it 72 points further right. (Right at the sheet's left edge lies the edge
    // of the door box east of (1,1), passed over here.)
    std::vector<double> walls;
    for (double x : dark_runs(second, 2 * (36 + 360))) {
        if (x / 2 > 36 + 14) {
            walls.push_back(x);
        }
    }
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_NEAR(walls[0] / 2, 36 + 720 - 451.28, 1.5);
    EXPECT_NEAR(walls[1] / 2, 36 + 864 - 451.28, 1.5);
    // On the assembly sheet the left-out third sheet is shown pale, on the right of the map
    // (elsewhere only the smoothed edges of lines have a pixel or two of that grey).
    int pale_left = 0;
    int pale_right = 0;
    for (int y = 0; y < assembly.height; y++) {
        for (int x = 0; x < assembly.width; x++) {
            auto [r, g, b] = assembly.at(x, y);
            if (r == g && g == b && r > 225 && r < 245) {
                (x < assembly.width * 0.6 ? pale_left : pale_right)++;
            }
        }
    }
    EXPECT_LT(pale_left * 20, pale_right);
    EXPECT_GT(pale_right, 20000);
}

TEST_F(MapToolTest, StatsAndRoutesOnStandardOutput) {
    ProcessRun s = map({"stats", sampler});
    ASSERT_EQ(s.exit_code, 0) << s.err;
    EXPECT_EQ(s.out, "listed cells       8\n"
                     "occupied cells     8\n"
                     "sides              wall 10, door 6, arch 5, open 7, unset 3, other 1\n"
                     "disagreeing        2\n"
                     "passages           7\n"
                     "dead ends          3\n"
                     "junctions          2\n"
                     "regions            2\n"
                     "loops              1\n"
                     "longest route      3 steps, 0,0 to 1,2\n"
                     "share of the grid  0.30%\n");
    ProcessRun j = map({"stats", sampler, "--json"});
    ASSERT_EQ(j.exit_code, 0);
    nlohmann::json stats = nlohmann::json::parse(j.out);
    EXPECT_EQ(stats["junctions"], 2);
    EXPECT_EQ(stats["longest_route"]["length"], 3);
    ProcessRun r = map({"route", sampler, "2,1", "0,0"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "2,1\n1,1\n1,0\n0,0\nlength 3\n");
    // Standard output sent to a full disk: the figures are lost, and the program says so.
    const std::vector<std::vector<std::string>> to_full = {
        {"stats", sampler},
        {"stats", sampler, "--json"},
        {"route", sampler, "2,1", "0,0"},
        {"carve", "--seed=1..2", "-n20", "--out=kept", "--keep=1"},
    };
    for (const std::vector<std::string>& args : to_full) {
        SCOPED_TRACE(args[0] + " " + args.back());
        std::vector<std::string> shell = {"-c", "exec \"$0\" \"$@\" >/dev/full", MAP_BINARY};
        shell.insert(shell.end(), args.begin(), args.end());
        ProcessRun full = spawn("/bin/sh", shell);
        EXPECT_EQ(full.exit_code, 1);
        EXPECT_EQ(full.err, "corrix-map: cannot write the standard output: No space left on "
                            "device\n");
    }
}

TEST_F(MapToolTest, BadInputAndBadOptionsSayWhatAndLeaveNoFile) {
    dir.write("empty.dat", "");
    fs::create_directory(dir.file("folder"));
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"export", "missing.dat", "out.png"}, 1, "cannot open missing.dat"},
        {{"export", "folder", "out.png"}, 1, "cannot open folder"},
        {{"export", "empty.dat", "out.png"}, 1, "empty.dat holds no listed cell"},
        {{"stats", "missing.dat"}, 1, "cannot open missing.dat"},
        {{"route", "missing.dat", "0,0", "1,1"}, 1, "cannot open missing.dat"},
        {{"route", sampler, "0,0", "4,1"}, 1, "no route from 0,0 to 4,1"},
        {{"route", sampler, "0,0", "9,9"}, 1, "the second cell is not listed"},
        {{"export", sampler, "out.png", "--route=0,0:4,1"}, 1, "no route from 0,0 to 4,1"},
        {{"export", sampler, "out.bmp"}, 2, "unknown output format 'out.bmp'"},
        {{"export", sampler}, 2, "export needs IN.dat and OUT"},
        {{"export", sampler, "out.png", "--ppg=0"}, 2, "bad value '0' for --ppg"},
        {{"export", sampler, "out.png", "--ppg=ten"}, 2, "bad value 'ten' for --ppg"},
        {{"export", sampler, "out.png", "--ppg=2400"}, 2, "the limit is 16384 pixels"},
        {{"export", sampler, "out.uvtt", "--ppg=2400"}, 2, "the limit is 16384 pixels"},
        {{"export", sampler, "out.png", "--ppg=100000"}, 2, "the limit is 16384 pixels"},
        {{"export", sampler, "out.png", "--ppg=99999999999999999999"}, 2, "the limit is 16384"},
        {{"export", sampler, "out.png", "--style=fancy"}, 2, "bad value 'fancy' for --style"},
        {{"export", sampler, "out.png", "--route=0,0"}, 2, "bad value '0,0' for --route"},
        {{"export", sampler, "out.png", "--route=0,0:60,0"}, 2, "bad value"},
        {{"export", sampler, "out.pdf", "--paper=a3"}, 2, "bad value 'a3' for --paper"},
        {{"export", sampler, "out.pdf", "--cell=1ft"}, 2, "bad value '1ft' for --cell"},
        {{"export", sampler, "out.pdf", "--cell=20in"}, 2, "one cell does not fit"},
        {{"export", sampler, "out.png", "--shiny"}, 2, "unknown option '--shiny'"},
        // Sheets of paper are the PDF's: asked of another format they are a usage error.
        {{"export", sampler, "out.png", "--paper=letter"}, 2, "--paper is for a PDF, not out.png"},
        {{"export", sampler, "out.svg", "--sheets=2x2"}, 2, "--sheets is for a PDF, not out.svg"},
        {{"export", sampler, "out.json", "--paper=a4"}, 2, "--paper is for a PDF, not out.json"},
        {{"export", sampler, "out.uvtt", "--sheets=1x1"}, 2, "--sheets is for a PDF"},
        {{"route", sampler, "0,0", "0,45"}, 2, "bad cell '0,45'"},
        // Numbers and cells are digits alone: no blank, no sign, no other base.
        {{"export", sampler, "out.png", "--ppg= 50"}, 2, "bad value ' 50' for --ppg"},
        {{"export", sampler, "out.png", "--ppg=+50"}, 2, "bad value '+50' for --ppg"},
        {{"export", sampler, "out.png", "--route= 0,0:1,0"}, 2, "bad value ' 0,0:1,0' for --route"},
        {{"export", sampler, "out.png", "--route=+0,0:1,0"}, 2, "bad value '+0,0:1,0'"},
        {{"export", sampler, "out.png", "--route=0,0:1,+0"}, 2, "bad value '0,0:1,+0'"},
        {{"export", sampler, "out.pdf", "--cell=0x1in"}, 2, "bad value '0x1in' for --cell"},
        {{"export", sampler, "out.pdf", "--cell=+1in"}, 2, "bad value '+1in' for --cell"},
        {{"export", sampler, "out.pdf", "--cell= 1in"}, 2, "bad value ' 1in' for --cell"},
        {{"export", sampler, "out.pdf", "--cell=infin"}, 2, "bad value 'infin' for --cell"},
        {{"route", sampler, "0,0", "+1,0"}, 2, "bad cell '+1,0'"},
        {{"route", sampler, "0, 0", "1,0"}, 2, "bad cell '0, 0'"},
        {{"stats"}, 2, "stats needs IN.dat"},
        {{"draw", sampler}, 2, "unknown command 'draw'"},
        {{}, 2, "usage: corrix-map COMMAND"},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) {
            line += a + " ";
        }
        SCOPED_TRACE(line);
        ProcessRun o = map(c.args);
        EXPECT_EQ(o.exit_code, c.status);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(files(), (std::vector<std::string>{"empty.dat", "folder"}));
    }
}

TEST_F(MapToolTest, AnOutputIsReplacedOnlyWhole) {
    dir.write("map.png", "the old picture");
    chmod(dir.file("map.png").c_str(), 0640);
    // A failing export leaves the old file as it was and no temporary behind.
    EXPECT_EQ(map({"export", sampler, "map.png", "--route=0,0:4,1"}).exit_code, 1);
    EXPECT_EQ(read_file(dir.file("map.png")), "the old picture");
    // A good one replaces it, keeping its permissions.
    ProcessRun o = map({"export", sampler, "map.png"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_TRUE(read_png(dir.file("map.png")).read);
    struct stat status;
    ASSERT_EQ(stat(dir.file("map.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u);
    EXPECT_EQ(files(), (std::vector<std::string>{"map.png"}));
    // Through a symbolic link, the file it points to is replaced and the link kept.
    fs::create_symlink("map.png", dir.file("link.png"));
    ASSERT_EQ(map({"export", sampler, "link.png", "--ppg=20"}).exit_code, 0);
    EXPECT_TRUE(fs::is_symlink(dir.file("link.png")));
    EXPECT_EQ(read_png(dir.file("map.png")).width, 140);
    // A folder that cannot be written to: a clear message, exit code 1.
    ProcessRun missing = map({"export", sampler, "nowhere/map.png"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("cannot write nowhere/map.png"), std::string::npos) << missing.err;
}

// A name the system refuses as too long, whether one name in it or the whole path, and a FIFO
// that nobody reads are each said in one whole line that ends with the reason, at once.
TEST_F(MapToolTest, ANameTooLongOrAFifoNobodyReadsIsSaidInOneLine) {
    ASSERT_EQ(mkfifo(dir.file("fifo.svg").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo.png").c_str(), 0600), 0);
    std::string long_name(300, 'n');
    std::string deep;
    while (deep.size() <= 5000) {
        deep += std::string(200, 'd') + "/";
    }
    struct Case {
        std::string out;
        const char* reason;
    };
    const Case cases[] = {
        {long_name + ".svg", "File name too long"},
        {deep + "map.pdf", "File name too long"},
        {"fifo.svg", "it is a FIFO that nobody reads"},
        {"fifo.png", "it is a FIFO that nobody reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.out.substr(0, 40));
        ProcessRun o = map({"export", sampler, c.out});
        EXPECT_EQ(o.exit_code, 1);
        EXPECT_EQ(o.err, "corrix-map: cannot write " + c.out + ": " + c.reason + "\n");
    }
    EXPECT_EQ(files(), (std::vector<std::string>{"fifo.png", "fifo.svg"}));
}

// A picture, a book and a contact sheet whose writes fail half way (a link to the full
// device, written in place) each say so with the reason and exit 1.
TEST_F(MapToolTest, AWriteThatFailsHalfWayIsSaidWithItsReason) {
    ASSERT_EQ(map({"carve", "-n300", "--seed=1", "--out=kept"}).exit_code, 0);
    const char* names[] = {"full.pdf", "full.svg", "full.png", "book.pdf", "contact.png"};
    for (const char* name : names) {
        fs::create_symlink("/dev/full", dir.file(name));
    }
    const std::vector<std::vector<std::string>> runs = {
        {"export", "kept/corrix-1.dat", "full.pdf"},
        {"export", "kept/corrix-1.dat", "full.svg"},
        {"export", "kept/corrix-1.dat", "full.png"},
        {"carve", "-n300", "--seed=2..3", "--out=book", "--book=book.pdf"},
        {"carve", "-n300", "--seed=4..5", "--out=contact", "--contact=contact.png"},
    };
    for (size_t k = 0; k < runs.size(); k++) {
        SCOPED_TRACE(names[k]);
        ProcessRun run = map(runs[k]);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_EQ(run.err, std::string("corrix-map: cannot write ") + names[k] +
                               ": No space left on device\n");
    }
}

TEST_F(MapToolTest, HelpAndVersion) {
    ProcessRun v = map({"--version"});
    EXPECT_EQ(v.exit_code, 0);
    EXPECT_EQ(v.out, "corrix-map " CORRIX_VERSION "\n");
    for (std::vector<std::string> args : {std::vector<std::string>{"--help"},
                                          {"export", "--help"},
                                          {"stats", "--help"},
                                          {"route", "--help"},
                                          {"carve", "--help"}}) {
        SCOPED_TRACE(args[0]);
        ProcessRun h = map(args);
        EXPECT_EQ(h.exit_code, 0);
        EXPECT_NE(h.out.find("usage: corrix-map"), std::string::npos);
        if (args[0] != "carve") {
            EXPECT_NE(h.out.find("both of its\nside bytes are a door, an arch or open"),
                      std::string::npos);
        }
        const std::string tail = "See corrix-map(1).\n";
        ASSERT_GE(h.out.size(), tail.size());
        EXPECT_EQ(h.out.substr(h.out.size() - tail.size()), tail);
    }
}

TEST_F(MapToolTest, ASeedGivesTheMazeCorrixCarvesAndSaves) {
    struct Case {
        std::string seeds; // A..B
        std::vector<std::string> options;
        int jobs;
    };
    const Case cases[] = {
        {"1..6", {"-n300"}, 3},
        {"9..10", {"-n400", "-w0.6", "-d0.8", "-a0.5"}, 2},
        {"12..12", {"-n250", "-w.55", "-d7.5e-1", "-a+0.6"}, 1}, // every decimal form
        // Beyond what carving reaches with these chances: both give up alike.
        {"11..11", {"-n2300"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seeds);
        std::vector<std::string> args = {"carve", "--seed=" + c.seeds, "--out=batch",
                                         "--jobs=" + std::to_string(c.jobs)};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessRun batch = map(args);
        ASSERT_EQ(batch.exit_code, 0) << batch.err;
        size_t dots = c.seeds.find("..");
        int first = std::stoi(c.seeds.substr(0, dots));
        int last = std::stoi(c.seeds.substr(dots + 2));
        std::string stopped;
        for (int seed = first; seed <= last; seed++) {
            SCOPED_TRACE(seed);
            std::vector<std::string> corrix_args = {"--seed=" + std::to_string(seed)};
            corrix_args.insert(corrix_args.end(), c.options.begin(), c.options.end());
            ProcessRun own = corrix(corrix_args, "Sown.dat<enter><esc>Y");
            ASSERT_EQ(own.exit_code, 0) << own.err;
            std::string saved = read_file(dir.file("own.dat"));
            ASSERT_FALSE(saved.empty());
            EXPECT_EQ(read_file(dir.file("batch/corrix-" + std::to_string(seed) + ".dat")), saved);
            if (!own.err.empty()) {
                EXPECT_EQ(own.err, "carving stopped at " + std::to_string(count_lines(saved)) +
                                       " cells: the target 2300 cannot be reached\n");
                stopped += "corrix-map: seed " + std::to_string(seed) + " stopped at " +
                           std::to_string(count_lines(saved)) +
                           " cells: the target 2300 cannot be reached\n";
            }
        }
        // Seeds that stopped short are named; no progress line off a terminal.
        EXPECT_EQ(batch.err, stopped);
        fs::remove_all(dir.file("batch"));
    }
}

// The six numbers of each line of a maze file, in file order.
std::vector<std::array<int, 6>> maze_records(const std::string& text) {
    std::vector<std::array<int, 6>> records;
    std::istringstream in(text);
    std::array<int, 6> r{};
    while (in >> r[0] >> r[1] >> r[2] >> r[3] >> r[4] >> r[5]) {
        records.push_back(r);
    }
    return records;
}

TEST_F(MapToolTest, TheClassicAlgorithmsInABatch) {
    struct Case {
        std::vector<std::string> options;
        int x;
        int y;
        int width;
        int height;
    };
    // The rectangle as the options give it, worked out by hand: centred is (60 - W) / 2 and
    // (45 - H) / 2, rounded down.
    const Case cases[] = {
        {{"--algorithm=backtracker"}, 0, 0, 60, 45},
        {{"--algorithm=wilson", "--size=7x4"}, 26, 20, 7, 4},
        {{"--algorithm=kruskal", "--size=2x2", "--at=58,43"}, 58, 43, 2, 2},
        {{"--algorithm=recursive-division", "--at=0,0", "--size=60x45", "--plain"}, 0, 0, 60, 45},
        {{"--algorithm=eller", "--size=13x9", "--braid=1", "-d0.9", "-a0.1"}, 23, 18, 13, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.front());
        std::vector<std::string> args = {"carve", "--seed=40..43", "--out=one", "--jobs=1"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessRun one = map(args);
        ASSERT_EQ(one.exit_code, 0) << one.err;
        EXPECT_EQ(one.err, "");
        args[2] = "--out=four";
        args[3] = "--jobs=4";
        ASSERT_EQ(map(args).exit_code, 0);
        bool plain = std::find(c.options.begin(), c.options.end(), "--plain") != c.options.end();
        for (int seed = 40; seed <= 43; seed++) {
            std::string name = "corrix-" + std::to_string(seed) + ".dat";
            std::string text = read_file(dir.file("one/" + name));
            // One seed, one maze, at any number of jobs.
            EXPECT_EQ(read_file(dir.file("four/" + name)), text);
            auto records = maze_records(text);
            ASSERT_EQ(static_cast<int>(records.size()), c.width * c.height);
            std::set<std::pair<int, int>> cells;
            for (const auto& r : records) {
                EXPECT_TRUE(r[0] >= c.x && r[0] < c.x + c.width && r[1] >= c.y &&
                            r[1] < c.y + c.height)
                    << r[0] << "," << r[1];
                cells.insert({r[0], r[1]});
                for (int side = 2; side < 6; side++) {
                    EXPECT_TRUE(r[side] == 1 || r[side] == 4 ||
                                (!plain && r[side] >= 1 && r[side] <= 4));
                }
            }
            EXPECT_EQ(static_cast<int>(cells.size()), c.width * c.height);
        }
        fs::remove_all(dir.file("one"));
        fs::remove_all(dir.file("four"));
    }
    // corrix named is corrix's carve, byte for byte.
    ASSERT_EQ(map({"carve", "--seed=8", "-n300", "--out=named", "--algorithm=corrix"}).exit_code,
              0);
    ASSERT_EQ(map({"carve", "--seed=8", "-n300", "--out=plain"}).exit_code, 0);
    EXPECT_EQ(read_file(dir.file("named/corrix-8.dat")), read_file(dir.file("plain/corrix-8.dat")));
}

TEST_F(MapToolTest, CorrixLoadsAPerfectMazeAndSavesItBackUnchanged) {
    // corrix lists a loaded maze column by column, and saves it so: the same lines, sorted by
    // column and then by row, and nothing else changed by the plan it draws on the way.
    for (const char* algorithm : {"--algorithm=prim", "--algorithm=sidewinder"}) {
        SCOPED_TRACE(algorithm);
        ASSERT_EQ(map({"carve", "--seed=3", algorithm, "--size=21x13", "--out=m"}).exit_code, 0);
        ProcessRun own = corrix({"-im/corrix-3.dat"}, "Sback.dat<enter><esc>Y");
        ASSERT_EQ(own.exit_code, 0) << own.err;
        auto carved = maze_records(read_file(dir.file("m/corrix-3.dat")));
        auto back = maze_records(read_file(dir.file("back.dat")));
        std::sort(carved.begin(), carved.end());
        EXPECT_EQ(back, carved);
        fs::remove_all(dir.file("m"));
        fs::remove(dir.file("back.dat"));
    }
}

// The progress line appears only on a terminal: standard error on a pseudo-terminal here.
// The shared process runner sends standard error to a file, so this run is started here, its
// terminal read until the program closes it.
TEST_F(MapToolTest, AProgressLineOnATerminal) {
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0) {
        GTEST_SKIP() << "no pseudo-terminal here: " << strerror(errno);
    }
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    std::string slave = ptsname(master);
    std::string program = MAP_BINARY;
    std::vector<std::string> args = {program, "carve",     "--seed=1..3",
                                     "-n200", "--out=tty", "--jobs=2"};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, slave.c_str(), O_RDWR | O_NOCTTY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    std::string shown;
    char buffer[256];
    for (;;) {
        ssize_t got = read(master, buffer, sizeof buffer);
        if (got <= 0) {
            break; // EIO once the program has closed its end
        }
        shown.append(buffer, static_cast<size_t>(got));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_NE(shown.find("carving: 3 of 3 seeds, "), std::string::npos) << shown;
    EXPECT_NE(shown.find(" mazes/s"), std::string::npos) << shown;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), '\n');
    EXPECT_TRUE(fs::exists(dir.file("tty/corrix-3.dat")));
}

TEST_F(MapToolTest, BatchesInEveryExportFormat) {
    ProcessRun o = map({"carve", "--seed=20..23", "-n150", "--out=pictures", "--format=json"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    for (int seed = 20; seed <= 23; seed++) {
        nlohmann::json j = read_json(dir.file("pictures/corrix-" + std::to_string(seed) + ".json"));
        EXPECT_EQ(j["stats"]["listed"], 150) << seed;
        // Saved mazes have been through the plan: no listed cell keeps an unset side.
        EXPECT_EQ(j["stats"]["sides"]["unset"], 0) << seed;
    }
    for (const char* format : {"svg", "png", "pdf", "uvtt"}) {
        SCOPED_TRACE(format);
        ProcessRun f = map(
            {"carve", "--seed=30", "-n100", "--out=pictures", std::string("--format=") + format});
        ASSERT_EQ(f.exit_code, 0) << f.err;
        EXPECT_GT(fs::file_size(dir.file(std::string("pictures/corrix-30.") + format)), 100u);
    }
    // The format may be named as the file's ending is written, with its dot.
    ASSERT_EQ(map({"carve", "--seed=31", "-n100", "--out=dotted", "--format=.svg"}).exit_code, 0);
    EXPECT_TRUE(fs::exists(dir.file("dotted/corrix-31.svg")));
    EXPECT_FALSE(fs::exists(dir.file("dotted/corrix-31..svg")));
    EXPECT_TRUE(read_png(dir.file("pictures/corrix-30.png")).read);
    // In either case, as an output's ending; the files are named in lower case.
    for (const char* format : {"DAT", "Png"}) {
        SCOPED_TRACE(format);
        ProcessRun f =
            map({"carve", "--seed=32", "-n100", "--out=upper", std::string("--format=") + format});
        ASSERT_EQ(f.exit_code, 0) << f.err;
    }
    EXPECT_GT(count_lines(read_file(dir.file("upper/corrix-32.dat"))), 0u);
    EXPECT_TRUE(read_png(dir.file("upper/corrix-32.png")).read);
}

// A batch's names are predictable, so another user may plant a link under one of them in a
// shared sticky folder (as /tmp is): the batch refuses it, with one line, and the file the link
// leads to stays as it was; a link of the user's own there is followed.
TEST_F(MapToolTest, ABatchNeverFollowsALinkAnotherUserPlantedInASharedFolder) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root can give a link to another user";
    }
    ASSERT_EQ(mkdir(dir.file("shared").c_str(), 01777), 0);
    ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
    dir.write("victim.dat", "precious");
    std::string link = dir.file("shared/corrix-1.dat");
    ASSERT_EQ(symlink("../victim.dat", link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, static_cast<gid_t>(-1)), 0);
    ProcessRun refused = map({"carve", "--seed=1", "-n50", "--out=shared"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_NE(refused.err.find(
                  "cannot write shared/corrix-1.dat: it is another user's link in a shared folder"),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(dir.read("victim.dat"), "precious");
    EXPECT_TRUE(fs::is_symlink(link));

    ASSERT_EQ(lchown(link.c_str(), geteuid(), static_cast<gid_t>(-1)), 0);
    ProcessRun followed = map({"carve", "--seed=1", "-n50", "--out=shared"});
    EXPECT_EQ(followed.exit_code, 0) << followed.err;
    EXPECT_EQ(count_lines(dir.read("victim.dat")), 50u);
    EXPECT_TRUE(fs::is_symlink(link));

    // Another user's FIFO (a reader waiting on it) or file (mode 0666) under a batch's name
    // there is neither written nor replaced.
    for (bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a file");
        std::string planted = dir.file("shared/corrix-2.dat");
        int reader = -1;
        if (fifo) {
            ASSERT_EQ(mkfifo(planted.c_str(), 0666), 0);
            reader = open(planted.c_str(), O_RDONLY | O_NONBLOCK);
        } else {
            dir.write("shared/corrix-2.dat", "theirs");
        }
        ASSERT_EQ(chmod(planted.c_str(), 0666), 0);
        ASSERT_EQ(chown(planted.c_str(), 65534, static_cast<gid_t>(-1)), 0);
        ProcessRun planted_run = map({"carve", "--seed=2", "-n50", "--out=shared"});
        EXPECT_EQ(planted_run.exit_code, 1);
        EXPECT_NE(planted_run.err.find(std::string("cannot write shared/corrix-2.dat: it is "
                                                   "another user's ") +
                                       (fifo ? "FIFO" : "file") + " in a shared folder"),
                  std::string::npos)
            << planted_run.err;
        struct stat status;
        ASSERT_EQ(lstat(planted.c_str(), &status), 0);
        EXPECT_EQ(status.st_uid, 65534u);
        if (fifo) {
            char got[8];
            EXPECT_LE(read(reader, got, sizeof got), 0) << "the FIFO was written";
            close(reader);
        } else {
            EXPECT_EQ(dir.read("shared/corrix-2.dat"), "theirs");
        }
        unlink(planted.c_str());
    }

    // The batch's folder itself another user's link there: refused before anything is written.
    ASSERT_EQ(mkdir(dir.file("elsewhere").c_str(), 0755), 0);
    std::string folder_link = dir.file("shared/out");
    ASSERT_EQ(symlink("../elsewhere", folder_link.c_str()), 0);
    ASSERT_EQ(lchown(folder_link.c_str(), 65534, static_cast<gid_t>(-1)), 0);
    ProcessRun into_link = map({"carve", "--seed=1", "-n50", "--out=shared/out"});
    EXPECT_NE(into_link.exit_code, 0);
    EXPECT_NE(into_link.err.find("cannot write into the folder shared/out: it is another user's "
                                 "link in a shared folder"),
              std::string::npos)
        << into_link.err;
    EXPECT_TRUE(fs::is_empty(dir.file("elsewhere")));
}

// The test's own reading of a condition such as "dead_ends<=25" on a maze's statistics JSON.
bool meets(const nlohmann::json& stats, const std::string& condition) {
    size_t op = condition.find_first_of("<=>");
    std::string name = condition.substr(0, op);
    size_t number = condition.find_first_not_of("<=>", op);
    std::string compare = condition.substr(op, number - op);
    double limit = std::stod(condition.substr(number));
    double v = name == "longest_route" ? stats["longest_route"]["length"].get<double>()
                                       : stats[name].get<double>();
    return compare == "<"    ? v < limit
           : compare == "<=" ? v <= limit
           : compare == "="  ? v == limit
           : compare == ">=" ? v >= limit
                             : v > limit;
}

TEST_F(MapToolTest, ABatchKeepsTheMazesThatMeetItsConditions) {
    constexpr int SEEDS = 30;
    ProcessRun every = map({"carve", "--seed=1..30", "-n300", "--out=all"});
    ASSERT_EQ(every.exit_code, 0) << every.err;
    std::vector<nlohmann::json> stats(SEEDS + 1);
    for (int seed = 1; seed <= SEEDS; seed++) {
        ProcessRun o = map({"stats", "all/corrix-" + std::to_string(seed) + ".dat", "--json"});
        ASSERT_EQ(o.exit_code, 0) << o.err;
        stats[seed] = nlohmann::json::parse(o.out);
    }
    struct Case {
        std::vector<std::string> conditions;
        int keep; // 0: all that meet them
        int jobs;
    };
    const Case cases[] = {
        {{"dead_ends<=25", "longest_route>=60"}, 0, 4},
        {{"dead_ends<=25", "longest_route>=60"}, 2, 8}, // the first two, though workers race
        {{"junctions>170", "loops<110", "dead_ends<30"}, 3, 3},
        {{"dead_ends=20", "junctions>=169"}, 0, 2},
        {{"share>11.1", "longest_route<50"}, 0, 1},
    };
    for (const Case& c : cases) {
        std::string where;
        for (const std::string& condition : c.conditions) {
            where += (where.empty() ? "" : " ") + condition;
        }
        SCOPED_TRACE(where + " keep " + std::to_string(c.keep));
        std::vector<std::string> args = {
            "carve",        "--seed=1..30",     "-n300",
            "--out=chosen", "--where=" + where, "--jobs=" + std::to_string(c.jobs)};
        if (c.keep > 0) {
            args.push_back("--keep=" + std::to_string(c.keep));
        }
        ProcessRun o = map(args);
        ASSERT_EQ(o.exit_code, 0) << o.err;

        std::vector<int> expected;
        int looked = SEEDS;
        for (int seed = 1; seed <= SEEDS; seed++) {
            bool all = std::all_of(c.conditions.begin(), c.conditions.end(),
                                   [&](const std::string& k) { return meets(stats[seed], k); });
            if (all && (c.keep == 0 || static_cast<int>(expected.size()) < c.keep)) {
                expected.push_back(seed);
                if (static_cast<int>(expected.size()) == c.keep) {
                    looked = seed;
                }
            }
        }
        // The conditions choose some seeds and leave others.
        ASSERT_FALSE(expected.empty());
        ASSERT_LT(expected.size(), static_cast<size_t>(SEEDS));

        std::vector<std::string> written;
        for (const auto& entry : fs::directory_iterator(dir.file("chosen"))) {
            written.push_back(entry.path().filename().string());
        }
        std::sort(written.begin(), written.end());
        std::vector<std::string> names;
        std::istringstream listing(o.out);
        std::string line;
        for (int seed : expected) {
            std::string name = "corrix-" + std::to_string(seed) + ".dat";
            names.push_back(name);
            // The kept maze is the seed's own, and its line gives its figures.
            EXPECT_EQ(read_file(dir.file("chosen/" + name)), read_file(dir.file("all/" + name)));
            ASSERT_TRUE(std::getline(listing, line));
            std::string head = "seed " + std::to_string(seed) + ":";
            ASSERT_EQ(line.substr(0, head.size()), head) << line;
            std::istringstream figures(line.substr(head.size()));
            std::string figure;
            for (const std::string& condition : c.conditions) {
                ASSERT_TRUE(figures >> figure) << line;
                size_t equals = figure.find('=');
                std::string name_shown = figure.substr(0, equals);
                EXPECT_EQ(name_shown, condition.substr(0, condition.find_first_of("<=>")));
                double value = std::stod(figure.substr(equals + 1));
                double truth = name_shown == "longest_route"
                                   ? stats[seed]["longest_route"]["length"].get<double>()
                                   : stats[seed][name_shown].get<double>();
                EXPECT_NEAR(value, truth, 0.01) << line;
            }
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(written, names);
        ASSERT_TRUE(std::getline(listing, line));
        EXPECT_EQ(line, "kept " + std::to_string(expected.size()) + " of " +
                            std::to_string(looked) + " seeds, 1.." + std::to_string(looked));
        EXPECT_FALSE(std::getline(listing, line)) << line;
        fs::remove_all(dir.file("chosen"));
    }
}

// A contact sheet of a batch: the kept mazes (by the test's own reading of the conditions on
// each maze's statistics) in seed order, each with its seed and its figures as stats --json
// counts them, the conditions' figures first; a PDF of twelve to a sheet, or one PNG with a
// framed picture a maze.
TEST_F(MapToolTest, AContactSheetShowsTheKeptMazesWithTheirFigures) {
    constexpr int SEEDS = 16;
    ASSERT_EQ(map({"carve", "--seed=1..16", "-n300", "--out=all"}).exit_code, 0);
    std::vector<nlohmann::json> stats(SEEDS + 1);
    for (int seed = 1; seed <= SEEDS; seed++) {
        ProcessRun o = map({"stats", "all/corrix-" + std::to_string(seed) + ".dat", "--json"});
        ASSERT_EQ(o.exit_code, 0) << o.err;
        stats[seed] = nlohmann::json::parse(o.out);
    }
    auto figure = [](const nlohmann::json& j, const std::string& name) {
        double v = name == "longest_route" ? j["longest_route"]["length"].get<double>()
                                           : j[name].get<double>();
        return name + " " + std::to_string(static_cast<long>(v));
    };
    struct Case {
        std::string where; // empty: every seed kept
        const char* file;
    };
    for (const Case& c : {Case{"loops<=100", "loops.pdf"}, Case{"", "every.pdf"},
                          Case{"dead_ends>=20", "chosen.png"}}) {
        SCOPED_TRACE(c.file);
        std::vector<int> kept;
        for (int seed = 1; seed <= SEEDS; seed++) {
            if (c.where.empty() || meets(stats[seed], c.where)) {
                kept.push_back(seed);
            }
        }
        ASSERT_FALSE(kept.empty());
        std::vector<std::string> args = {"carve", "--seed=1..16", "-n300", "--out=batch",
                                         std::string("--contact=") + c.file};
        if (!c.where.empty()) {
            args.push_back("--where=" + c.where);
        }
        ProcessRun o = map(args);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        if (std::string(c.file).find(".pdf") != std::string::npos) {
            ProcessRun info = spawn("pdfinfo", {c.file});
            int sheets = (int(kept.size()) + 11) / 12;
            EXPECT_NE(info.out.find("Pages:           " + std::to_string(sheets) + "\n"),
                      std::string::npos)
                << info.out;
            ProcessRun text = spawn("pdftotext", {"-layout", c.file, "-"});
            // Every seed once, in order, and no other.
            std::vector<int> seeds;
            size_t at = 0;
            while ((at = text.out.find("seed ", at)) != std::string::npos) {
                seeds.push_back(std::stoi(text.out.substr(at + 5)));
                at += 5;
            }
            EXPECT_EQ(seeds, kept);
            // The figures under each seed: the condition's first.
            std::string name = c.where.empty() ? "listed" : c.where.substr(0, c.where.find('<'));
            for (size_t k = 0; k < kept.size(); k++) {
                size_t from = text.out.find("seed " + std::to_string(kept[k]) + "\n");
                from = from == std::string::npos
                           ? text.out.find("seed " + std::to_string(kept[k]) + " ")
                           : from;
                ASSERT_NE(from, std::string::npos) << kept[k];
                const nlohmann::json& j = stats[size_t(kept[k])];
                for (const char* one : {"dead_ends", "junctions", "loops", "longest_route"}) {
                    EXPECT_NE(text.out.find(figure(j, one)), std::string::npos)
                        << kept[k] << ": " << figure(j, one);
                }
                EXPECT_NE(text.out.find(figure(j, name)), std::string::npos);
            }
        } else {
            // Each picture is framed in light blue: two runs of it a picture (its top and its
            // bottom edge) that are as wide as a picture.
            Picture sheet = read_png(dir.file(c.file));
            ASSERT_TRUE(sheet.read);
            int edges = 0;
            for (int y = 0; y < sheet.height; y++) {
                int run = 0;
                for (int x = 0; x <= sheet.width; x++) {
                    bool blue = x < sheet.width &&
                                sheet.at(x, y) == std::tuple<int, int, int>{140, 181, 230};
                    if (blue) {
                        run++;
                    } else {
                        edges += run >= 200 ? 1 : 0;
                        run = 0;
                    }
                }
            }
            EXPECT_EQ(edges, 2 * int(kept.size()));
        }
    }
    // The sheet's heading counts the kept mazes in words that fit one; a batch that keeps
    // none still gets its sheet, and the sheet says so.
    struct Heading {
        const char* seeds;
        const char* where;
        const char* text;
    };
    for (const Heading& h : {Heading{"--seed=1..1", "listed>=1", "1 maze, sheet 1 of 1\n"},
                             Heading{"--seed=1..13", "listed>=1", "13 mazes, sheet 2 of 2\n"},
                             Heading{"--seed=1..3", "listed>=9999", "No maze was kept\n"}}) {
        SCOPED_TRACE(h.text);
        ProcessRun o = map({"carve", h.seeds, "-n20", "--out=few",
                            std::string("--where=") + h.where, "--contact=few.pdf"});
        ASSERT_EQ(o.exit_code, 0) << o.err;
        ProcessRun text = spawn("pdftotext", {"few.pdf", "-"});
        EXPECT_NE(text.out.find(h.text), std::string::npos) << text.out;
        EXPECT_EQ(text.out.find("1 mazes"), std::string::npos) << text.out;
    }
    // A PNG holds at most 240 pictures; a PDF any number. Other names are refused at once.
    ProcessRun many = map({"carve", "--seed=1..241", "-n20", "--out=many", "--contact=many.png"});
    EXPECT_EQ(many.exit_code, 1);
    EXPECT_NE(many.err.find("241 mazes are more than a PNG contact sheet holds (240)"),
              std::string::npos)
        << many.err;
    EXPECT_FALSE(fs::exists(dir.file("many.png")));
    ProcessRun bad = map({"carve", "--seed=1..2", "-n20", "--out=bad", "--contact=sheet.svg"});
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_NE(bad.err.find("bad value 'sheet.svg' for --contact"), std::string::npos) << bad.err;
}

// A batch whose outputs cannot be written says so in one line and stops: outputs that a
// folder stands in the way of, and a folder that may not be written (as root, whom no
// permission stops, the batch runs as nobody through setpriv).
TEST_F(MapToolTest, ABatchStopsAtItsFirstFailure) {
    fs::create_directories(dir.file("blocked"));
    for (int seed = 3; seed <= 120; seed++) {
        fs::create_directories(dir.file("blocked/corrix-" + std::to_string(seed) + ".dat"));
    }
    fs::create_directories(dir.file("readonly"));
    fs::permissions(dir.file("readonly"), fs::perms::owner_read | fs::perms::owner_exec |
                                              fs::perms::group_read | fs::perms::group_exec |
                                              fs::perms::others_read | fs::perms::others_exec);
    bool root = geteuid() == 0;
    bool as_nobody = root && access("/usr/bin/setpriv", X_OK) == 0;
    if (as_nobody) {
        fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec,
                        fs::perm_options::add);
        // nobody must reach the program and this folder: a build under a private folder
        // leaves the read-only case to a machine where it can be shown.
        ProcessRun probe =
            spawn("/usr/bin/setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups",
                                       MAP_BINARY, "stats", "readonly"});
        as_nobody = probe.err == "corrix-map: cannot open readonly: it is a directory\n";
    }
    struct Case {
        const char* folder;
        const char* why;
        bool runs; // false: this machine cannot show it
    };
    const Case cases[] = {
        {"blocked", "Is a directory", true},
        {"readonly", "Permission denied", !root || as_nobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        if (!c.runs) {
            std::cout << "[  SKIPPED ] a read-only folder: root, and nobody cannot run the program"
                      << " here\n";
            continue;
        }
        for (const char* jobs : {"--jobs=1", "--jobs=4"}) {
            SCOPED_TRACE(jobs);
            std::vector<std::string> args = {"carve", "--seed=1..120", "-n60",
                                             std::string("--out=") + c.folder, jobs};
            ProcessRun o;
            if (std::string(c.folder) == "readonly" && as_nobody) {
                args.insert(args.begin(),
                            {"--reuid=65534", "--regid=65534", "--clear-groups", MAP_BINARY});
                o = spawn("/usr/bin/setpriv", args);
            } else {
                o = map(args);
            }
            EXPECT_EQ(o.exit_code, 1);
            EXPECT_EQ(count_lines(o.err), 1u) << o.err;
            std::string head = std::string("corrix-map: cannot write ") + c.folder + "/corrix-";
            EXPECT_EQ(o.err.substr(0, head.size()), head) << o.err;
            EXPECT_NE(o.err.find(std::string(".dat: ") + c.why + "\n"), std::string::npos) << o.err;
        }
    }
}

// Temporaries that a killed batch left behind are known by their names and removed by the next
// batch into that folder; files of other names stay, and so do a batch's own outputs.
TEST_F(MapToolTest, ALaterBatchRemovesTheLeftoversOfAKilledOne) {
    fs::create_directories(dir.file("batch"));
    const std::vector<std::string> leftovers = {
        ".corrix-map-unfinished-corrix-1.dat.Ab12Cd",
        ".corrix-map-unfinished-corrix-9.png.zzzzzz",
        ".corrix-map-unfinished-corrix-300.json.000000",
    };
    const std::vector<std::string> others = {
        "corrix-1.dat.Ab12Cd",                      // a save of corrix's own, under way
        ".corrix-map-unfinished-corrix-1.dat",      // no temporary's ending
        ".corrix-map-unfinished-corrix-1.dat.Ab1-", // not letters and digits
        "notes.txt",
        "corrix-7.dat",
    };
    for (const std::string& name : leftovers) {
        dir.write("batch/" + name, "1 2 1 1 1 1\n");
    }
    for (const std::string& name : others) {
        dir.write("batch/" + name, "kept\n");
    }
    ProcessRun o = map({"carve", "--seed=1..3", "-n50", "--out=batch"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(o.err, "corrix-map: removed 3 unfinished files of an earlier batch from batch\n");
    for (const std::string& name : leftovers) {
        EXPECT_FALSE(fs::exists(dir.file("batch/" + name))) << name;
    }
    for (const std::string& name : others) {
        EXPECT_EQ(read_file(dir.file("batch/" + name)), "kept\n") << name;
    }
    for (const char* name : {"corrix-1.dat", "corrix-2.dat", "corrix-3.dat"}) {
        EXPECT_GT(count_lines(read_file(dir.file(std::string("batch/") + name))), 0) << name;
    }
    // With nothing left over the batch says nothing of it.
    ProcessRun again = map({"carve", "--seed=1..3", "-n50", "--out=batch"});
    ASSERT_EQ(again.exit_code, 0) << again.err;
    EXPECT_EQ(again.err, "");
    // In a folder shared with others, a file under such a name that another user made is
    // theirs: even a batch run as root leaves it where it is.
    if (geteuid() == 0) {
        ASSERT_EQ(mkdir(dir.file("shared").c_str(), 01777), 0);
        ASSERT_EQ(chmod(dir.file("shared").c_str(), 01777), 0);
        const std::string theirs = "shared/.corrix-map-unfinished-corrix-1.dat.Ab12Cd";
        const std::string mine = "shared/.corrix-map-unfinished-corrix-2.dat.Ef34Gh";
        dir.write(theirs, "theirs\n");
        dir.write(mine, "mine\n");
        ASSERT_EQ(chown(dir.file(theirs).c_str(), 65534, static_cast<gid_t>(-1)), 0);
        ProcessRun shared = map({"carve", "--seed=1", "-n50", "--out=shared"});
        ASSERT_EQ(shared.exit_code, 0) << shared.err;
        EXPECT_EQ(shared.err, "corrix-map: removed 1 unfinished file of an earlier batch from "
                              "shared\n");
        EXPECT_EQ(read_file(dir.file(theirs)), "theirs\n");
        EXPECT_FALSE(fs::exists(dir.file(mine)));
    }
}

// A batch asked for more workers than 256 MiB hold runs fewer, says so once, and still makes
// every picture; maze files take little, so a batch of them runs as many as asked for.
TEST_F(MapToolTest, ABatchRunsNoMoreWorkersThanItsMemoryHolds) {
    ProcessRun o =
        map({"carve", "--seed=1..70", "-n40", "--out=pictures", "--format=png", "--jobs=64"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_EQ(count_lines(o.err), 1u) << o.err;
    int workers = 0;
    ASSERT_EQ(sscanf(o.err.c_str(), "corrix-map: %d workers, not 64: ", &workers), 1) << o.err;
    EXPECT_GE(workers, 1);
    EXPECT_LT(workers, 64);
    EXPECT_NE(o.err.find("within 256 MiB\n"), std::string::npos) << o.err;
    for (int seed = 1; seed <= 70; seed++) {
        EXPECT_TRUE(read_png(dir.file("pictures/corrix-" + std::to_string(seed) + ".png")).read)
            << seed;
    }
    ProcessRun mazes = map({"carve", "--seed=1..70", "-n40", "--out=mazes", "--jobs=64"});
    ASSERT_EQ(mazes.exit_code, 0) << mazes.err;
    EXPECT_EQ(mazes.err, "");
}

TEST_F(MapToolTest, BadCarveOptions) {
    dir.write("afile", "x");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"--seed=5..2", "-n10", "--out=o"}, 2, "bad value '5..2' for --seed"},
        {{"--seed=70000", "-n10", "--out=o"}, 2, "bad value '70000' for --seed"},
        {{"--seed=x", "-n10", "--out=o"}, 2, "bad value 'x' for --seed"},
        {{"--seed=1", "--out=o"}, 2, "carve needs -nN"},
        {{"--seed=1", "-n0", "--out=o"}, 2, "bad value '0' for -n"},
        {{"-n10", "--out=o"}, 2, "carve needs --seed"},
        {{"--seed=1", "-n10"}, 2, "carve needs --out=DIR"},
        {{"--seed=1", "-n10", "--out=o", "-wlots"}, 2, "bad value 'lots' for -w"},
        {{"--seed=1", "-n10", "--out=o", "-d0x1"}, 2, "bad value '0x1' for -d"},
        {{"--seed=1", "-n10", "--out=o", "-ainf"}, 2, "bad value 'inf' for -a"},
        {{"--seed=1", "-n10", "--out=o", "-w1e"}, 2, "bad value '1e' for -w"},
        {{"--seed=1", "-n10", "--out=o", "--format=bmp"}, 2, "bad value 'bmp' for --format"},
        {{"--seed=1", "-n10", "--out=o", "--format=.png.svg"}, 2, "for --format"},
        {{"--seed=1", "-n10", "--out=o", "--format=..png"}, 2, "for --format"},
        {{"--seed=1", "-n10", "--out=o", "--jobs=0"}, 2, "bad value '0' for --jobs"},
        {{"--seed=1", "-n10", "--out=o", "--jobs=+2"}, 2, "bad value '+2' for --jobs"},
        {{"--seed= 1", "-n10", "--out=o"}, 2, "bad value ' 1' for --seed"},
        {{"--seed=1..+3", "-n10", "--out=o"}, 2, "bad value '1..+3' for --seed"},
        {{"--seed=1", "-n 10", "--out=o"}, 2, "bad value ' 10' for -n"},
        {{"--seed=1", "-n10", "--out=o", "--fast"}, 2, "unknown option '--fast'"},
        {{"--seed=1", "-n10", "--out=o", "--where=deadends<3"},
         2,
         "unknown figure in 'deadends<3' for --where (listed, occupied, sides.wall,"},
        {{"--seed=1", "-n10", "--out=o", "--where=loops=0 dead_ends<<3"},
         2,
         "bad condition 'dead_ends<<3' for --where"},
        {{"--seed=1", "-n10", "--out=o", "--where=share>0x1"}, 2, "bad condition 'share>0x1'"},
        {{"--seed=1", "-n10", "--out=o", "--where=loops"}, 2, "bad condition 'loops'"},
        {{"--seed=1", "-n10", "--out=o", "--where=dead_ends<=1e999"},
         2,
         "bad condition 'dead_ends<=1e999'"},
        {{"--seed=1", "-n10", "--out=o", "--where=share>1e-400"},
         2,
         "bad condition 'share>1e-400'"},
        {{"--seed=1", "-n10", "--out=o", "--where=loops>=0 share<2e308"},
         2,
         "bad condition 'share<2e308'"},
        {{"--seed=1", "-n10", "--out=o", "--where="}, 2, "bad condition '' for --where"},
        {{"--seed=1", "-n10", "--out=o", "--keep=0"}, 2, "bad value '0' for --keep"},
        {{"--seed=1", "--out=o", "--algorithm=maze"},
         2,
         "unknown algorithm 'maze' for --algorithm (corrix, backtracker, hunt-and-kill, prim, "
         "kruskal, wilson, aldous-broder, eller, growing-tree, sidewinder, binary-tree, "
         "recursive-division)"},
        {{"--seed=1", "--out=o", "--algorithm=Prim"}, 2, "unknown algorithm 'Prim'"},
        {{"--seed=1", "--out=o", "-n10", "--algorithm=prim"},
         2,
         "-n belongs to --algorithm=corrix"},
        {{"--seed=1", "--out=o", "--algorithm=eller", "-w0.5"},
         2,
         "-w belongs to --algorithm=corrix"},
        {{"--seed=1", "--out=o", "-n10", "--size=5x5"}, 2, "--size belongs to the other"},
        {{"--seed=1", "--out=o", "-n10", "--algorithm=corrix", "--at=1,1"},
         2,
         "--at belongs to the other"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--size=1x5"},
         2,
         "bad value '1x5' for --size"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--size=61x5"}, 2, "bad value '61x5'"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--size=5x46"}, 2, "bad value '5x46'"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--size=5*5"}, 2, "bad value '5*5'"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--at=60,0"}, 2, "bad value '60,0' for --at"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--at=50,0"},
         2,
         "a rectangle of 60x45 at 50,0 does not fit"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--size=10x10", "--at=51,35"},
         2,
         "a rectangle of 10x10 at 51,35 does not fit"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--braid=1.01"},
         2,
         "bad value '1.01' for --braid"},
        {{"--seed=1", "--out=o", "--algorithm=prim", "--braid=-0.1"},
         2,
         "bad value '-0.1' for --braid"},
        {{"--seed=1", "--out=o", "-n10", "--braid=nan"}, 2, "bad value 'nan' for --braid"},
        {{"--seed=1", "-n10", "--out=afile"}, 1, "afile is not a folder"},
        {{"--seed=1", "-n10", "--out=no/such"}, 1, "cannot make the folder no/such"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        std::vector<std::string> args = c.args;
        args.insert(args.begin(), "carve");
        ProcessRun o = map(args);
        EXPECT_EQ(o.exit_code, c.status);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_EQ(files(), (std::vector<std::string>{"afile"}));
    }
}

// A maze file of cells given as "X Y N E S W" codes, one a line, as corrix saves them.
std::string maze_file(const std::vector<std::array<int, 6>>& cells) {
    std::string text;
    char line[64];
    for (const auto& c : cells) {
        snprintf(line, sizeof line, "%2d %2d %2d %2d %2d %2d\n", c[0], c[1], c[2], c[3], c[4],
                 c[5]);
        text += line;
    }
    return text;
}

// A passage along row `row` from column `first` to column `last`, walled all round.
std::string corridor(int row, int first, int last) {
    std::vector<std::array<int, 6>> cells;
    for (int x = first; x <= last; x++) {
        cells.push_back({x, row, 1, x == last ? 1 : 4, 1, x == first ? 1 : 4});
    }
    return maze_file(cells);
}

bool green(std::tuple<int, int, int> c) {
    auto [r, g, b] = c;
    return g > r + 40 && g > b + 20;
}

bool red(std::tuple<int, int, int> c) {
    auto [r, g, b] = c;
    return r > 150 && g < 90 && b < 90;
}

// Dark pixels in the middle of a cell (a fifth of a cell in from each side), at 40
// pixels a cell with the sampler's margin of one cell.
int dark_inside(const Picture& p, int cx, int cy) {
    int n = 0;
    for (int y = (cy + 1) * 40 + 8; y < (cy + 2) * 40 - 8; y++) {
        for (int x = (cx + 1) * 40 + 8; x < (cx + 2) * 40 - 8; x++) {
            n += ink(p.at(x, y)) ? 1 : 0;
        }
    }
    return n;
}

TEST_F(MapToolTest, MarkersLabelsAndNumbers) {
    // Markers: a disc fills the start cell's middle, a ring leaves the exit cell's middle
    // open and crosses the circle of 0.28 cells around it.
    auto spot = [](const Picture& p, double x, double y) {
        return p.at(int((x + 1) * 40), int((y + 1) * 40));
    };
    ASSERT_EQ(
        map({"export", sampler, "marked.png", "--ppg=40", "--start=0,0", "--exit=2,1"}).exit_code,
        0);
    Picture marked = read_png(dir.file("marked.png"));
    ASSERT_TRUE(marked.read);
    EXPECT_TRUE(green(spot(marked, 0.5, 0.5)));
    EXPECT_TRUE(paper(spot(marked, 2.5, 1.5)));
    EXPECT_TRUE(green(spot(marked, 2.5 + 0.28, 1.5)));
    EXPECT_TRUE(green(spot(marked, 2.5, 1.5 - 0.28)));
    // A route marks its own ends: the disc over the route in its first cell, the ring around
    // the route's round end in its last.
    ASSERT_EQ(map({"export", sampler, "routed.png", "--ppg=40", "--route=2,0:1,2"}).exit_code, 0);
    Picture routed = read_png(dir.file("routed.png"));
    ASSERT_TRUE(routed.read);
    EXPECT_TRUE(green(spot(routed, 2.5, 0.5)));
    EXPECT_TRUE(red(spot(routed, 1.5, 2.5)));
    EXPECT_TRUE(green(spot(routed, 1.5 - 0.28, 2.5)));
    EXPECT_TRUE(paper(spot(routed, 0.5, 0.5))) << "no marker where the route does not end";

    // Labels: words in the labelled cells only; a comment is not in them.
    dir.write("labels.txt", "# the key of the sampler\n0,0 Entry\n4,1   Lair  # the troll\n\n"
                            "2,1 \xC3\x9C\n");
    ASSERT_EQ(map({"export", sampler, "labelled.png", "--ppg=40", "--labels=labels.txt"}).exit_code,
              0);
    Picture labelled = read_png(dir.file("labelled.png"));
    ASSERT_TRUE(labelled.read);
    Picture plain;
    ASSERT_EQ(map({"export", sampler, "plain.png", "--ppg=40"}).exit_code, 0);
    plain = read_png(dir.file("plain.png"));
    for (auto [x, y] : {std::pair{0, 0}, std::pair{4, 1}, std::pair{2, 1}}) {
        EXPECT_GT(dark_inside(labelled, x, y), 10) << x << "," << y;
        EXPECT_EQ(dark_inside(plain, x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(dark_inside(labelled, 1, 1), 0);

    // Numbers for keying, in reading order: the sampler's dead ends are (2,0), (2,1) and (1,2)
    // (one passage each), its junctions (1,0) and (1,1) (three and four).
    struct Numbering {
        const char* option;
        std::vector<std::tuple<int, int, int>> numbers; // x, y, number
    };
    const Numbering numberings[] = {
        {"--number=dead-ends", {{2, 0, 1}, {2, 1, 2}, {1, 2, 3}}},
        {"--number=junctions", {{1, 0, 1}, {1, 1, 2}}},
    };
    for (const Numbering& n : numberings) {
        SCOPED_TRACE(n.option);
        ASSERT_EQ(map({"export", sampler, "map.json", n.option, "--labels=labels.txt"}).exit_code,
                  0);
        nlohmann::json j = read_json(dir.file("map.json"));
        std::vector<std::tuple<int, int, int>> numbers;
        for (const auto& one : j["numbers"]) {
            numbers.emplace_back(one["x"], one["y"], one["number"]);
        }
        EXPECT_EQ(numbers, n.numbers);
        EXPECT_EQ(j["numbered"], std::string(n.option).substr(9));
        std::vector<std::tuple<int, int, std::string>> labels;
        for (const auto& one : j["labels"]) {
            labels.emplace_back(one["x"], one["y"], one["text"]);
        }
        EXPECT_EQ(labels, (std::vector<std::tuple<int, int, std::string>>{
                              {0, 0, "Entry"}, {4, 1, "Lair"}, {2, 1, "\xC3\x9C"}}));
        // In the SVG the numbers are words of the label group, in the middle of their cells,
        // a cell's number before its label.
        ASSERT_EQ(map({"export", sampler, "map.svg", n.option, "--labels=labels.txt"}).exit_code,
                  0);
        std::string svg = read_file(dir.file("map.svg"));
        for (const auto& [x, y, number] : n.numbers) {
            bool labelled_too = x == 2 && y == 1;
            std::string word = std::to_string(number) + (labelled_too ? " \xC3\x9C" : "");
            std::string text = "<text x=\"" + std::to_string(x) + ".5\"";
            EXPECT_NE(svg.find(text), std::string::npos) << text;
            EXPECT_NE(svg.find(">" + word + "</text>"), std::string::npos) << word;
        }
    }
    // Without the options the JSON is as before: no key in it.
    ASSERT_EQ(map({"export", sampler, "bare.json"}).exit_code, 0);
    nlohmann::json bare = read_json(dir.file("bare.json"));
    EXPECT_EQ(bare["labels"], nlohmann::json::array());
    EXPECT_EQ(bare["numbers"], nlohmann::json::array());
    EXPECT_TRUE(bare["numbered"].is_null());
}

// What an SVG shows, read with glib's XML parser (which refuses a document that is not
// well-formed XML or not UTF-8): each text with the class of the group it lies in, and the
// circles and paths of each group.
struct SvgText {
    std::string group;
    double x = 0;
    double y = 0; // the baseline
    double size = 0;
    std::string content;
};

struct SvgShape {
    std::string group;
    std::string tag;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string attribute(const std::string& key) const {
        for (const auto& [k, v] : attributes) {
            if (k == key) {
                return v;
            }
        }
        return "";
    }
};

// A property in an SVG's style block, ".exit>circle{...stroke-width:.04}"; 0 when not there.
double style_value(const std::string& style, const std::string& group, const std::string& tag,
                   const std::string& property) {
    size_t at = style.find("." + group + ">" + tag + "{");
    if (at == std::string::npos) {
        return 0;
    }
    size_t end = style.find('}', at);
    size_t p = style.find(property + ":", at);
    if (p == std::string::npos || p > end) {
        return 0;
    }
    return std::stod(style.substr(p + property.size() + 1));
}

struct SvgPicture {
    std::vector<SvgText> texts;
    std::vector<SvgShape> shapes; // in document order
    std::string style;
    std::string error; // the parser's, when it refused the document
};

SvgPicture read_svg(const std::string& document) {
    struct State {
        SvgPicture* out;
        std::vector<std::string> open;
        bool in_text = false;
        bool in_style = false;
    };
    SvgPicture picture;
    State state{&picture};
    GMarkupParser parser = {};
    parser.start_element = [](GMarkupParseContext*, const gchar* name, const gchar** keys,
                              const gchar** values, gpointer data, GError**) {
        auto* st = static_cast<State*>(data);
        std::string n = name;
        SvgShape shape{st->open.empty() ? "" : st->open.back(), n, {}};
        for (int i = 0; keys[i] != nullptr; i++) {
            shape.attributes.emplace_back(keys[i], values[i]);
        }
        if (n == "g") {
            st->open.push_back(shape.attribute("class"));
        } else if (n == "text") {
            SvgText t;
            t.group = shape.group;
            auto number = [&shape](const char* key) {
                std::string v = shape.attribute(key);
                return v.empty() ? -1.0 : std::stod(v);
            };
            t.x = number("x");
            t.y = number("y");
            t.size = number("font-size");
            st->out->texts.push_back(t);
            st->in_text = true;
        } else if (n == "style") {
            st->in_style = true;
        } else {
            st->out->shapes.push_back(shape);
        }
    };
    parser.end_element = [](GMarkupParseContext*, const gchar* name, gpointer data, GError**) {
        auto* st = static_cast<State*>(data);
        std::string n = name;
        if (n == "g") {
            st->open.pop_back();
        }
        st->in_text = st->in_text && n != "text";
        st->in_style = st->in_style && n != "style";
    };
    parser.text = [](GMarkupParseContext*, const gchar* text, gsize length, gpointer data,
                     GError**) {
        auto* st = static_cast<State*>(data);
        if (st->in_text) {
            st->out->texts.back().content.append(text, length);
        } else if (st->in_style) {
            st->out->style.append(text, length);
        }
    };
    GMarkupParseContext* context =
        g_markup_parse_context_new(&parser, G_MARKUP_DEFAULT_FLAGS, &state, nullptr);
    GError* error = nullptr;
    if (!g_markup_parse_context_parse(context, document.data(),
                                      static_cast<gssize>(document.size()), &error) ||
        !g_markup_parse_context_end_parse(context, &error)) {
        picture.error = error != nullptr ? error->message : "refused";
    }
    if (error != nullptr) {
        g_error_free(error);
    }
    g_markup_parse_context_free(context);
    for (SvgText& t : picture.texts) {
        if (t.size < 0) {
            t.size = style_value(picture.style, t.group, "text", "font-size");
        }
    }
    return picture;
}

// A property of the shapes of one kind and element as the style block says it, or the
// shape's own attribute: ".exit>circle{...stroke-width:.04}".
double paint_of(const SvgPicture& svg, const SvgShape& shape, const std::string& property) {
    std::string own = shape.attribute(property);
    if (!own.empty()) {
        return std::stod(own);
    }
    return style_value(svg.style, shape.group, shape.tag, property);
}

// The em of a text as the common sans-serif face sets it: from 0.76 of its size above the
// baseline to 0.24 below.
std::pair<double, double> em_of(const SvgText& t) {
    return {t.y - 0.76 * t.size, t.y + 0.24 * t.size};
}

// A maze with a route through it: a corridor along row 0 from (0,0) to (2,0), turning south
// down column 2 to (2,2), walled all round; and two rooms apart at (5,0) and (7,0).
std::string hooked_maze() {
    return maze_file({{0, 0, 1, 4, 1, 1},
                      {1, 0, 1, 4, 1, 4},
                      {2, 0, 1, 1, 4, 4},
                      {2, 1, 4, 1, 4, 1},
                      {2, 2, 4, 1, 1, 1},
                      {5, 0, 1, 1, 1, 1},
                      {7, 0, 1, 1, 1, 1}});
}

// Labels in cells with a marker or the route are set beside them, never under: the em of
// every word in such a cell lies within its cell, clear of the marker's circle and of the
// route's line along the row; where the route runs through the cell from north to south, the
// words lie on a patch that the route does not cross. Nothing is smaller than a third of a
// cell. All of it judged by the SVG's coordinates, which are written to a thousandth.
TEST_F(MapToolTest, LabelsAreSetBesideMarkersAndTheRoute) {
    dir.write("hook.dat", hooked_maze());
    dir.write("labels.txt", "0,0 Go\n1,0 Hi\n2,1 Up\n2,2 Ex\n5,0 Far\n");
    ProcessRun o = map({"export", "hook.dat", "hook.svg", "--route=0,0:2,2", "--labels=labels.txt",
                        "--number=dead-ends"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    SvgPicture svg = read_svg(read_file(dir.file("hook.svg")));
    ASSERT_EQ(svg.error, "");
    // Dead ends: (0,0) 1 and (2,2) 2; (5,0) and (7,0) have no passage.
    struct Expected {
        int x, y;
        const char* words;
        bool crowded;
    };
    const Expected expected[] = {{0, 0, "1 Go", true},
                                 {1, 0, "Hi", true},
                                 {2, 1, "Up", true},
                                 {2, 2, "2 Ex", true},
                                 {5, 0, "Far", false}};
    std::vector<SvgText> labels;
    for (const SvgText& t : svg.texts) {
        if (t.group == "label") {
            labels.push_back(t);
        }
    }
    ASSERT_EQ(labels.size(), std::size(expected));
    // The circles of the markers and the route's lines, in cells of the grid.
    struct Circle {
        double cx, cy, reach;
    };
    std::vector<Circle> circles;
    struct Line {
        double x1, y1, x2, y2, half;
    };
    std::vector<Line> route;
    for (const SvgShape& shape : svg.shapes) {
        if (shape.tag == "circle" && (shape.group == "start" || shape.group == "exit")) {
            circles.push_back(
                {std::stod(shape.attribute("cx")), std::stod(shape.attribute("cy")),
                 std::stod(shape.attribute("r")) + paint_of(svg, shape, "stroke-width") / 2});
        }
        if (shape.tag == "path" && shape.group == "route") {
            std::istringstream in(shape.attribute("d"));
            char m = 0, axis = 0;
            double x = 0, y = 0, end = 0;
            in >> m >> x >> y >> axis >> end;
            ASSERT_TRUE(axis == 'H' || axis == 'V') << shape.attribute("d");
            double half = paint_of(svg, shape, "stroke-width") / 2;
            route.push_back(axis == 'H' ? Line{x, y, end, y, half} : Line{x, y, x, end, half});
        }
    }
    ASSERT_EQ(circles.size(), 2u);
    ASSERT_EQ(route.size(), 4u);
    for (size_t k = 0; k < labels.size(); k++) {
        const SvgText& t = labels[k];
        const Expected& e = expected[k];
        SCOPED_TRACE(e.words);
        EXPECT_EQ(t.content, e.words);
        EXPECT_NEAR(t.x, e.x + 0.5, 1e-9);
        EXPECT_GE(t.size, 1.0 / 3 - 1e-3);
        auto [top, bottom] = em_of(t);
        EXPECT_GE(top, e.y - 1e-3);
        EXPECT_LE(bottom, e.y + 1 + 1e-3);
        if (!e.crowded) {
            EXPECT_NEAR((top + bottom) / 2, e.y + 0.5, 0.15) << "in the middle of its cell";
        }
        for (const Circle& c : circles) {
            if (std::floor(c.cx) == e.x && std::floor(c.cy) == e.y) {
                EXPECT_TRUE(bottom <= c.cy - c.reach + 1e-3 || top >= c.cy + c.reach - 1e-3)
                    << "the em " << top << ".." << bottom << " meets the marker at " << c.cy;
            }
        }
        for (const Line& l : route) {
            // The route's lines that pass through the text's middle column within its em.
            bool across =
                l.y1 == l.y2 && std::min(l.x1, l.x2) <= t.x && std::max(l.x1, l.x2) >= t.x;
            bool down = l.x1 == l.x2 && std::fabs(l.x1 - t.x) < 1e-9 &&
                        std::min(l.y1, l.y2) < bottom && std::max(l.y1, l.y2) > top;
            if (across) {
                EXPECT_TRUE(bottom <= l.y1 - l.half + 1e-3 || top >= l.y1 + l.half - 1e-3)
                    << "the em " << top << ".." << bottom << " meets the route at " << l.y1;
            }
            if (down) {
                // A patch of the label group, after the route, under the whole em and as wide
                // as the route's line: "M x y h w v h h -w z".
                bool patched = false;
                for (const SvgShape& shape : svg.shapes) {
                    if (shape.group != "label" || shape.tag != "path") {
                        continue;
                    }
                    std::istringstream in(shape.attribute("d"));
                    char m = 0, h = 0, v = 0;
                    double x = 0, y = 0, w = 0, height = 0;
                    in >> m >> x >> y >> h >> w >> v >> height;
                    patched = patched || (m == 'M' && h == 'h' && v == 'v' && x <= l.x1 - l.half &&
                                          x + w >= l.x1 + l.half && y <= top + 1e-3 &&
                                          y + height >= bottom - 1e-3);
                }
                EXPECT_TRUE(patched) << "the route runs through the words";
            }
        }
    }
}

// The texts of an SVG's room key, and the words in its cells by cell.
struct KeyedSvg {
    std::vector<std::string> key;
    std::map<std::pair<int, int>, std::string> cells;
};

KeyedSvg keyed_svg(const std::string& document) {
    SvgPicture svg = read_svg(document);
    EXPECT_EQ(svg.error, "");
    KeyedSvg k;
    for (const SvgText& t : svg.texts) {
        if (t.group == "key") {
            k.key.push_back(t.content);
        } else if (t.group == "label") {
            k.cells[{int(std::floor(t.x)), int(std::floor(t.y - 0.1))}] = t.content;
        }
    }
    return k;
}

// A room key: every label a number in its cell, in reading order after --number's (a numbered
// cell keeps its number), the texts listed with their numbers beside the map (SVG, PNG, a
// PDF on one sheet) or on a sheet of their own after the assembly sheet. Without --key only
// the labels too long to be read in their cell at a third of its height go to the key.
TEST_F(MapToolTest, ARoomKeyListsTheLabelsByNumber) {
    // The sampler's dead ends, in reading order: (2,0) 1, (2,1) 2, (1,2) 3. The labels then
    // in reading order, row by row: (0,0) 4, (1,0) 5, (0,1) 6, (4,1) 7; (2,1) keeps its 2.
    dir.write("labels.txt", "4,1 Lair\n0,1 Cell\n0,0 Entry\n2,1 \xC3\x9C\n1,0 Hall\n");
    ASSERT_EQ(
        map({"export", sampler, "key.svg", "--labels=labels.txt", "--number=dead-ends", "--key"})
            .exit_code,
        0);
    KeyedSvg k = keyed_svg(read_file(dir.file("key.svg")));
    EXPECT_EQ(k.key,
              (std::vector<std::string>{"2 \xC3\x9C", "4 Entry", "5 Hall", "6 Cell", "7 Lair"}));
    EXPECT_EQ(k.cells, (std::map<std::pair<int, int>, std::string>{{{2, 0}, "1"},
                                                                   {{2, 1}, "2"},
                                                                   {{1, 2}, "3"},
                                                                   {{0, 0}, "4"},
                                                                   {{1, 0}, "5"},
                                                                   {{0, 1}, "6"},
                                                                   {{4, 1}, "7"}}));

    // The JSON export lists the key by number, with the cells.
    ASSERT_EQ(
        map({"export", sampler, "key.json", "--labels=labels.txt", "--number=dead-ends", "--key"})
            .exit_code,
        0);
    std::vector<std::tuple<int, int, int, std::string>> listed;
    nlohmann::json keyed_json = read_json(dir.file("key.json"));
    for (const auto& one : keyed_json["key"]) {
        listed.emplace_back(one["number"], one["x"], one["y"], one["text"]);
    }
    EXPECT_EQ(listed, (std::vector<std::tuple<int, int, int, std::string>>{{2, 2, 1, "\xC3\x9C"},
                                                                           {4, 0, 0, "Entry"},
                                                                           {5, 1, 0, "Hall"},
                                                                           {6, 0, 1, "Cell"},
                                                                           {7, 4, 1, "Lair"}}));

    // Without --key: "THRONE ROOM" is 7.675 ems wide in the face, so it could only be set at
    // 0.86 / 7.675 = 0.11 of a cell: it goes to the key as 1; "Hall" stays in its cell.
    dir.write("long.txt", "1,1 Hall\n2,0 THRONE ROOM\n");
    ASSERT_EQ(map({"export", sampler, "long.svg", "--labels=long.txt"}).exit_code, 0);
    k = keyed_svg(read_file(dir.file("long.svg")));
    EXPECT_EQ(k.key, (std::vector<std::string>{"1 THRONE ROOM"}));
    EXPECT_EQ(k.cells,
              (std::map<std::pair<int, int>, std::string>{{{1, 1}, "Hall"}, {{2, 0}, "1"}}));

    // The PNG is wider by the key; the one-sheet PDF has it beside the map.
    ASSERT_EQ(map({"export", sampler, "plain.png", "--ppg=20"}).exit_code, 0);
    ASSERT_EQ(
        map({"export", sampler, "key.png", "--ppg=20", "--labels=labels.txt", "--key"}).exit_code,
        0);
    Picture plain = read_png(dir.file("plain.png"));
    Picture keyed = read_png(dir.file("key.png"));
    ASSERT_TRUE(plain.read && keyed.read);
    EXPECT_GT(keyed.width, plain.width + 2 * 20);
    ASSERT_EQ(map({"export", sampler, "one.pdf", "--labels=labels.txt", "--key"}).exit_code, 0);
    ProcessRun one = spawn("pdftotext", {"one.pdf", "-"});
    EXPECT_NE(one.out.find("5 Lair"), std::string::npos) << one.out;
    // Tiled at two inches a cell: the assembly sheet, the key's sheet, then the two printed
    // sheets (see PdfOnOneSheetOrTiledAtAScale); the texts on the key's sheet alone.
    ASSERT_EQ(map({"export", sampler, "tiled.pdf", "--labels=labels.txt", "--key", "--cell=2in"})
                  .exit_code,
              0);
    ProcessRun info = spawn("pdfinfo", {"tiled.pdf"});
    EXPECT_NE(info.out.find("Pages:           4\n"), std::string::npos) << info.out;
    for (int page = 1; page <= 4; page++) {
        SCOPED_TRACE(page);
        std::string number = std::to_string(page);
        ProcessRun text = spawn("pdftotext", {"-f", number, "-l", number, "tiled.pdf", "-"});
        EXPECT_EQ(text.out.find("Entry") != std::string::npos, page == 2) << text.out;
        EXPECT_EQ(text.out.find("Assembly") != std::string::npos, page == 1) << text.out;
    }
}

// The words pdftotext -bbox finds on each page, with their boxes (points, y down).
struct PdfWord {
    double x1;
    double y1;
    double x2;
    double y2;
    std::string text;
};
struct PdfPage {
    double width = 0;
    double height = 0;
    std::vector<PdfWord> words;
};

std::vector<PdfPage> pdf_pages(const std::string& bbox) {
    std::vector<PdfPage> pages;
    std::istringstream in(bbox);
    std::string line;
    while (std::getline(in, line)) {
        PdfPage page;
        PdfWord w;
        int at = 0;
        if (sscanf(line.c_str(), " <page width=\"%lf\" height=\"%lf\"", &page.width,
                   &page.height) == 2) {
            pages.push_back(page);
        } else if (sscanf(line.c_str(),
                          " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\">%n", &w.x1,
                          &w.y1, &w.x2, &w.y2, &at) == 4 &&
                   at > 0 && !pages.empty()) {
            size_t end = line.find("</word>", static_cast<size_t>(at));
            w.text = line.substr(static_cast<size_t>(at), end - static_cast<size_t>(at));
            pages.back().words.push_back(w);
        }
    }
    return pages;
}

// A tiled PDF's room key on its sheets, read back by pdftotext: every entry once and whole
// (its number and its text on one line, inside the sheet's printed area, 36 points in from
// each edge), in order down each column, the columns left to right and the sheets one after
// another; its words at 9 to 11 points. pdftotext's boxes reach from the face's ascent to its
// descent, so a word's size is its box's height over that of the sheet's 10-point heading,
// times 10. A key that fits one sheet at 9 points keeps to one, headed "Key"; a longer one
// goes on over as many as it needs, headed "Key, sheet N of M", each but the last filled
// down to within two rows of its printed area's foot. 500 entries at 9 points cannot share
// one A4 sheet: a row is 17.5 points (0.7 of a cell for words 0.36 of one) and "500 room500"
// 6.74 ems, 60 points, wide, 525000 square points in all against the printed area's 523 x
// 752 under its heading. The key's sheets come after the assembly sheet (where there is one,
// not with a single sheet of map) and before the map's, which the same export without --key
// prints alone.
TEST_F(MapToolTest, ALongKeyGoesOnOverAsManySheetsAsItNeeds) {
    // A 25 x 20 room, every cell labelled in reading order, so that --key numbers them as the
    // labels' texts do: "room1" in (0,0) is 1, "room26" in (0,1) is 26.
    std::vector<std::array<int, 6>> cells;
    for (int y = 0; y < 20; y++) {
        for (int x = 0; x < 25; x++) {
            cells.push_back(
                {x, y, y == 0 ? 1 : 4, x == 24 ? 1 : 4, y == 19 ? 1 : 4, x == 0 ? 1 : 4});
        }
    }
    dir.write("room.dat", maze_file(cells));
    struct Case {
        int labels;
        std::vector<std::string> options;
        bool one_sheet;
        double smallest;  // points
        size_t widen = 0; // the labels' texts made this many W's longer
    };
    const Case cases[] = {
        {5, {"--cell=1in"}, true, 9.0},
        {40, {"--cell=1in"}, true, 9.0},
        {100, {"--cell=1in"}, true, 9.0},
        // The whole grid is 45 rows high, so the key beside it stands in columns of 62, too
        // high for a sheet at 9 points: it is laid out anew.
        {100, {"--cell=1in", "--whole"}, true, 9.0},
        {500, {"--cell=1in"}, false, 9.0},
        {500, {"--cell=1in", "--whole", "--paper=letter"}, false, 9.0},
        {500, {"--sheets=1x1"}, false, 9.0},
        // Entries of 63 bytes, mostly W: a single one fits an A4 sheet's width only below 9
        // points, and is set as large as it fits, none cut.
        {300, {"--cell=1in"}, false, 0.0, 60},
    };
    for (const Case& c : cases) {
        std::string trace = std::to_string(c.labels);
        for (const std::string& option : c.options) {
            trace += " " + option;
        }
        SCOPED_TRACE(trace);
        std::string labels;
        for (int n = 1; n <= c.labels; n++) {
            std::string text = "room" + std::to_string(n) + std::string(c.widen, 'W');
            labels += std::to_string((n - 1) % 25) + "," + std::to_string((n - 1) / 25) + " " +
                      text.substr(0, 63) + "\n";
        }
        dir.write("labels.txt", labels);
        std::vector<std::string> args = {"export", "room.dat", "keyed.pdf", "--labels=labels.txt",
                                         "--key"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessRun o = map(args);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        args[2] = "plain.pdf";
        args.erase(args.begin() + 3, args.begin() + 5);
        ASSERT_EQ(map(args).exit_code, 0);
        ProcessRun text = spawn("pdftotext", {"-bbox", "keyed.pdf", "-"});
        ProcessRun plain = spawn("pdftotext", {"-bbox", "plain.pdf", "-"});
        ASSERT_EQ(text.exit_code, 0) << text.err;
        std::vector<PdfPage> pages = pdf_pages(text.out);
        size_t map_sheets = pdf_pages(plain.out).size();
        ASSERT_GT(pages.size(), map_sheets);
        size_t key_sheets = pages.size() - map_sheets;
        // An assembly sheet comes first where the map takes more than one sheet.
        size_t first = map_sheets > 1 ? 1 : 0;
        EXPECT_EQ(key_sheets == 1, c.one_sheet) << key_sheets;
        ProcessRun info = spawn("pdfinfo", {"keyed.pdf"});
        EXPECT_NE(info.out.find("Pages:           " + std::to_string(pages.size()) + "\n"),
                  std::string::npos)
            << info.out;

        std::vector<int> order; // the entries' numbers, as a reader meets them
        for (size_t k = 0; k < key_sheets; k++) {
            SCOPED_TRACE("key sheet " + std::to_string(k + 1));
            const PdfPage& page = pages[first + k];
            // The heading, and the entries: a text "roomN..." and its number N just left of it
            // on its line.
            std::string heading;
            double heading_height = 0;
            struct Entry {
                double x; // the number's left end
                double y;
                double bottom;
                int number;
            };
            std::vector<Entry> entries;
            double lowest = 0;
            std::vector<std::string> cut; // words reaching past the printed area
            double smallest = 100;        // points
            double largest = 0;
            for (const PdfWord& w : page.words) {
                if (w.y2 < 36 + 18) {
                    heading += (heading.empty() ? "" : " ") + w.text;
                    heading_height = std::fmax(heading_height, w.y2 - w.y1);
                }
            }
            std::string expected_heading =
                key_sheets == 1
                    ? "Key"
                    : "Key, sheet " + std::to_string(k + 1) + " of " + std::to_string(key_sheets);
            EXPECT_EQ(heading, expected_heading);
            ASSERT_GT(heading_height, 0);
            for (const PdfWord& w : page.words) {
                if (w.y2 < 36 + 18) {
                    continue;
                }
                if (w.x1 < 36 || w.x2 > page.width - 36 || w.y2 > page.height - 36) {
                    cut.push_back(w.text);
                }
                double size = 10 * (w.y2 - w.y1) / heading_height;
                smallest = std::fmin(smallest, size);
                largest = std::fmax(largest, size);
                if (w.text.rfind("room", 0) != 0) {
                    continue;
                }
                int n = std::atoi(w.text.c_str() + 4);
                const PdfWord* number = nullptr;
                for (const PdfWord& v : page.words) {
                    if (std::fabs(v.y1 - w.y1) < 0.5 && v.x2 <= w.x1 &&
                        (number == nullptr || v.x2 > number->x2)) {
                        number = &v;
                    }
                }
                ASSERT_NE(number, nullptr) << w.text;
                EXPECT_EQ(number->text, std::to_string(n));
                entries.push_back({number->x1, w.y1, w.y2, n});
                lowest = std::fmax(lowest, w.y2);
            }
            EXPECT_EQ(cut, std::vector<std::string>{});
            EXPECT_GE(smallest, c.smallest - 0.01);
            EXPECT_LE(largest, 11.01);
            // Down each column, the columns from the left (a column's numbers all start where
            // it does).
            std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
                if (std::fabs(a.x - b.x) > 0.01) {
                    return a.x < b.x;
                }
                return a.y < b.y;
            });
            double pitch = 0;
            std::vector<int> overlapping; // entries whose line runs into the one above
            for (size_t e = 0; e < entries.size(); e++) {
                order.push_back(entries[e].number);
                if (e > 0 && std::fabs(entries[e].x - entries[e - 1].x) < 0.01) {
                    if (entries[e].y < entries[e - 1].bottom) {
                        overlapping.push_back(entries[e].number);
                    }
                    pitch = std::fmax(pitch, entries[e].y - entries[e - 1].y);
                }
            }
            EXPECT_EQ(overlapping, std::vector<int>{});
            if (k + 1 < key_sheets) {
                EXPECT_GT(lowest, page.height - 36 - 2 * pitch) << "a sheet left part empty";
            }
        }
        std::vector<int> all(static_cast<size_t>(c.labels));
        std::iota(all.begin(), all.end(), 1);
        EXPECT_EQ(order, all);
        // The map's sheets follow the key's, labelled as without it.
        std::vector<PdfPage> alone = pdf_pages(plain.out);
        auto label = [](const PdfPage& page) {
            std::string words;
            for (const PdfWord& w : page.words) {
                if (w.y1 > page.height - 36) {
                    words += w.text + " ";
                }
            }
            return words;
        };
        for (size_t m = first; m < map_sheets; m++) {
            EXPECT_NE(label(alone[m]), "");
            EXPECT_EQ(label(pages[m + key_sheets]), label(alone[m])) << "sheet " << m + 1;
        }
    }
}

// The players' copy of a map: no labels, numbers, route (nor its ends) or key, whatever else
// the command line asks for; the walls as in the game master's copy.
TEST_F(MapToolTest, APlayersCopyHasNoLabelsNumbersRouteOrKey) {
    dir.write("labels.txt", "0,0 Entry\n4,1 Lair\n");
    const std::vector<std::string> keyed = {"--labels=labels.txt", "--number=junctions", "--key",
                                            "--route=2,0:1,2"};
    std::vector<std::string> args = {"export", sampler, "player.svg", "--player"};
    args.insert(args.end(), keyed.begin(), keyed.end());
    ASSERT_EQ(map(args).exit_code, 0);
    args = {"export", sampler, "master.svg"};
    args.insert(args.end(), keyed.begin(), keyed.end());
    ASSERT_EQ(map(args).exit_code, 0);
    SvgPicture player = read_svg(read_file(dir.file("player.svg")));
    SvgPicture master = read_svg(read_file(dir.file("master.svg")));
    ASSERT_EQ(player.error, "");
    auto groups = [](const SvgPicture& svg) {
        std::set<std::string> names;
        for (const SvgShape& shape : svg.shapes) {
            names.insert(shape.group);
        }
        for (const SvgText& t : svg.texts) {
            names.insert(t.group);
        }
        return names;
    };
    std::set<std::string> master_groups = groups(master);
    for (const char* kind : {"label", "key", "route", "start", "exit"}) {
        EXPECT_TRUE(master_groups.count(kind)) << kind;
        EXPECT_FALSE(groups(player).count(kind)) << kind;
    }
    auto walls = [](const SvgPicture& svg) {
        std::vector<std::string> d;
        for (const SvgShape& shape : svg.shapes) {
            if (shape.group == "wall") {
                d.push_back(shape.attribute("d"));
            }
        }
        return d;
    };
    EXPECT_EQ(walls(player), walls(master));
    args = {"export", sampler, "player.json", "--player"};
    args.insert(args.end(), keyed.begin(), keyed.end());
    ASSERT_EQ(map(args).exit_code, 0);
    nlohmann::json j = read_json(dir.file("player.json"));
    EXPECT_EQ(j["labels"], nlohmann::json::array());
    EXPECT_EQ(j["numbers"], nlohmann::json::array());
}

// Labels with the characters XML gives a meaning to come back from an XML parser as they were
// written, and so do characters of one to four UTF-8 bytes; the labels reader takes every
// well-formed character and refuses the ill-formed ones. A label set in its cell fits the
// cell's width (0.86 of it) counting each wide character (an ideograph, a pictograph) as at
// least an em, as every face that has them sets them.
TEST_F(MapToolTest, LabelTextsSurviveXmlAndUtf8) {
    const std::vector<std::string> texts = {
        "Tom & Jerry",
        "a<b>c",
        "\"quoted\"",
        "&amp;",
        "]]>",
        "z\xC3\xA9",                                        // é: two bytes
        "\xE2\x82\xAC\xE4\xB8\xAD",                         // € 中: three
        "\xF0\x9F\x90\x89",                                 // 🐉: four
        "\xF0\x9F\x90\x89\xF0\x9F\x90\x89\xF0\x9F\x90\x89", // three of them
        "\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD",             // 中中中
        "R&D & <Q&A> & \"x\"",                              // every one escaped, not the first
        "\xEA\xB5\xAD\xEA\xB8\x80\xEA\xB5\xAD",             // 국글국: leads with high bits
        "\xEF\xBC\xA1\xEF\xBC\xA2",                         // ＡＢ: full-width, lead 0xEF
    };
    const char* const cells[] = {"0,0", "1,0", "2,0", "0,1", "1,1", "2,1", "1,2", "4,1"};
    // Eight cells: the texts after the eighth go in a second run.
    for (size_t first : {size_t{0}, size_t{8}}) {
        std::string file;
        std::vector<std::string> wanted;
        for (size_t k = first; k < texts.size() && k < first + 8; k++) {
            file += std::string(cells[k - first]) + " " + texts[k] + "\n";
            wanted.push_back(texts[k]);
        }
        dir.write("labels.txt", file);
        ASSERT_EQ(map({"export", sampler, "map.svg", "--labels=labels.txt"}).exit_code, 0);
        SvgPicture svg = read_svg(read_file(dir.file("map.svg")));
        ASSERT_EQ(svg.error, "");
        std::vector<std::string> found;
        for (const SvgText& t : svg.texts) {
            if (t.group == "key") {
                found.push_back(t.content.substr(t.content.find(' ') + 1));
            }
        }
        for (const SvgText& t : svg.texts) {
            if (t.group != "label") {
                continue;
            }
            // A number stands for a text in the key; any other text is set in its cell and
            // fits it.
            if (t.content.find_first_not_of("0123456789") == std::string::npos) {
                continue;
            }
            found.push_back(t.content);
            double ems = 0;
            for (const gchar* c = t.content.c_str(); *c != '\0'; c = g_utf8_next_char(c)) {
                gunichar u = g_utf8_get_char(c);
                ems += g_unichar_iswide(u) ? 1.0 : 0.0;
            }
            EXPECT_LE(t.size * ems, 0.86 + 1e-9) << t.content;
        }
        std::sort(found.begin(), found.end());
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(found, wanted);
    }

    // The same in a document whose markup is broken by one unescaped "&": the parser refuses
    // it, so the parse above is a real check.
    std::string broken = "<svg><text>Tom & Jerry</text></svg>";
    EXPECT_NE(read_svg(broken).error, "");

    struct Bad {
        const char* bytes;
        const char* why;
    };
    const Bad bad[] = {
        {"\xC0\x80", "an overlong form of a zero"},   {"\xE0\x9F\xBF", "U+07FF in three bytes"},
        {"\xF0\x8F\xBF\xBF", "U+FFFF in four bytes"}, {"\xED\xA0\x80", "a surrogate"},
        {"\xF4\x90\x80\x80", "past U+10FFFF"},        {"\x80", "a lone continuation byte"},
        {"\xE4\xB8", "a character cut short"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.why);
        dir.write("bad.txt", std::string("0,0 x") + b.bytes + "y\n");
        ProcessRun o = map({"export", sampler, "bad.svg", "--labels=bad.txt"});
        EXPECT_EQ(o.exit_code, 2);
        EXPECT_NE(o.err.find("line 1: the text is not UTF-8"), std::string::npos) << o.err;
    }
    // The largest of each length is taken.
    dir.write("edge.txt", "0,0 \x7F\n1,0 \xDF\xBF\n2,0 \xEF\xBF\xBD\n0,1 \xF4\x8F\xBF\xBF\n");
    ProcessRun edge = map({"export", sampler, "edge.svg", "--labels=edge.txt"});
    EXPECT_EQ(edge.exit_code, 2) << "U+007F is a control character";
    dir.write("edge.txt", "1,0 \xDF\xBF\n2,0 \xEF\xBF\xBD\n0,1 \xF4\x8F\xBF\xBF\n");
    edge = map({"export", sampler, "edge.svg", "--labels=edge.txt"});
    EXPECT_EQ(edge.exit_code, 0) << edge.err;
}

// A labels file may hold at most 1 MiB: one byte more, a device that never ends and a pipe
// whose writer never stops are refused with one line and exit code 2, at once.
TEST_F(MapToolTest, ALabelsFilePastItsLimitIsRefused) {
    constexpr size_t LIMIT = 1 << 20;
    std::string comments;
    while (comments.size() < LIMIT) {
        comments += "# a comment line of the labels file, padded out to the limit ...........\n";
    }
    comments.resize(LIMIT - 1);
    comments += "\n";
    dir.write("full.txt", comments);
    ProcessRun full = map({"export", sampler, "map.svg", "--labels=full.txt"});
    EXPECT_EQ(full.exit_code, 0) << full.err;
    dir.write("over.txt", comments + "\n");
    const std::string message = "is larger than a labels file may be (1 MiB)";
    ProcessRun over = map({"export", sampler, "over.svg", "--labels=over.txt"});
    EXPECT_EQ(over.exit_code, 2);
    EXPECT_NE(over.err.find("over.txt " + message), std::string::npos) << over.err;
    EXPECT_EQ(std::count(over.err.begin(), over.err.end(), '\n'), 1);
    ProcessRun zero = map({"export", sampler, "zero.svg", "--labels=/dev/zero"});
    EXPECT_EQ(zero.exit_code, 2);
    EXPECT_NE(zero.err.find("/dev/zero " + message), std::string::npos) << zero.err;
    // A FIFO that a writer fills for ever ("yes" until the pipe closes); the test holds it
    // open too, so that the writer finds a reader at once.
    std::string fifo = dir.file("endless");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int held = open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    pid_t writer = 0;
    std::string command = "exec yes '0,0 x' > '" + fifo + "'";
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    ASSERT_EQ(posix_spawnp(&writer, "sh", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    ProcessRun endless = map({"export", sampler, "endless.svg", "--labels=endless"});
    close(held);
    kill(writer, SIGTERM);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(endless.exit_code, 2);
    EXPECT_NE(endless.err.find("endless " + message), std::string::npos) << endless.err;
    for (const char* name : {"over.svg", "zero.svg", "endless.svg"}) {
        EXPECT_FALSE(fs::exists(dir.file(name))) << name;
    }
}

// The README's examples of corrix-map, run as its reader would run them on the maze its key
// script saves: each one ends well and writes what it names.
TEST_F(MapToolTest, TheReadmesExamplesWorkOnItsOwnMaze) {
    std::string readme = read_file(std::string(CORRIX_FIXTURES) + "/../../README.md");
    std::istringstream lines(readme);
    std::vector<std::string> commands;
    std::string line;
    while (std::getline(lines, line)) {
        bool saves = line.rfind("printf 'Smaze.dat", 0) == 0 ||
                     line.rfind("build-release/corrix --headless", 0) == 0;
        bool labels = line.rfind("printf '", 0) == 0 && line.find("> key.txt") != std::string::npos;
        bool maps =
            line.rfind("corrix-map ", 0) == 0 && line.find(" maze.dat") != std::string::npos;
        if (saves || labels || maps) {
            commands.push_back(line);
        }
    }
    ASSERT_GE(commands.size(), 10u);
    ASSERT_EQ(commands[0].rfind("printf 'Smaze.dat", 0), 0u) << "the key script comes first";
    std::string path = fs::path(MAP_BINARY).parent_path().string() + ":" +
                       fs::path(CORRIX_BINARY).parent_path().string() + ":" +
                       std::string(getenv("PATH") != nullptr ? getenv("PATH") : "");
    for (std::string command : commands) {
        SCOPED_TRACE(command);
        size_t program = command.find("build-release/corrix");
        if (program != std::string::npos) {
            command.replace(program, strlen("build-release/corrix"), CORRIX_BINARY);
        }
        ProcessRun o = spawn("sh", {"-c", "PATH='" + path + "'; " + command});
        EXPECT_EQ(o.exit_code, 0) << o.err;
        // The output an export names, made.
        std::istringstream words(command);
        std::vector<std::string> word{std::istream_iterator<std::string>(words), {}};
        if (word.size() > 3 && word[1] == "export") {
            EXPECT_TRUE(fs::exists(dir.file(word[3]))) << word[3];
        }
    }
    EXPECT_TRUE(fs::exists(dir.file("maze.dat")));
}

// The chunks of a PNG file, read by the test itself: type and data, each checked against its
// CRC (the standard CRC-32, computed here bit by bit).
struct PngChunk {
    std::string type;
    std::string data;
};

uint32_t crc32_of(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; k++) {
            crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        }
    }
    return crc ^ 0xFFFFFFFFu;
}

uint32_t big_endian(const std::string& bytes, size_t at) {
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

std::vector<PngChunk> png_chunks(const std::string& file) {
    std::vector<PngChunk> chunks;
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t length = big_endian(file, at);
        EXPECT_LE(at + 12 + length, file.size());
        std::string typed = file.substr(at + 4, 4 + length);
        EXPECT_EQ(big_endian(file, at + 8 + length), crc32_of(typed)) << typed.substr(0, 4);
        chunks.push_back({typed.substr(0, 4), typed.substr(4)});
        at += 12 + length;
    }
    return chunks;
}

// A PNG made with --cell says its resolution (pHYs, pixels a metre, before the pixels) so that
// it prints at that length a cell: its width in pixels over the resolution is the map's cells
// times the length. Without --cell it says none.
TEST_F(MapToolTest, APngWithACellLengthPrintsAtThatLength) {
    struct Case {
        std::vector<std::string> options;
        uint32_t per_metre; // 0: no pHYs
        double cell_metres;
    };
    const Case cases[] = {
        {{"--ppg=40", "--cell=25mm"}, 1600, 0.025},              // 40 pixels in 25 mm
        {{"--ppg=100", "--cell=1in"}, 3937, 0.0254},             // 3937.008
        {{"--ppg=30", "--cell=72pt", "--legend"}, 1181, 0.0254}, // 1181.1
        {{"--ppg=40"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.back());
        std::vector<std::string> args = {"export", sampler, "map.png"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessRun o = map(args);
        ASSERT_EQ(o.exit_code, 0) << o.err;
        ASSERT_TRUE(read_png(dir.file("map.png")).read);
        std::vector<PngChunk> chunks = png_chunks(read_file(dir.file("map.png")));
        ASSERT_FALSE(chunks.empty());
        EXPECT_EQ(chunks.front().type, "IHDR");
        uint32_t width = big_endian(chunks.front().data, 0);
        int density = -1;
        int first_pixels = -1;
        for (size_t k = 0; k < chunks.size(); k++) {
            if (chunks[k].type == "pHYs") {
                density = int(k);
            }
            if (chunks[k].type == "IDAT" && first_pixels < 0) {
                first_pixels = int(k);
            }
        }
        if (c.per_metre == 0) {
            EXPECT_EQ(density, -1);
            continue;
        }
        ASSERT_GE(density, 0);
        EXPECT_LT(density, first_pixels);
        const std::string& d = chunks[size_t(density)].data;
        ASSERT_EQ(d.size(), 9u);
        EXPECT_EQ(big_endian(d, 0), c.per_metre);
        EXPECT_EQ(big_endian(d, 4), c.per_metre);
        EXPECT_EQ(d[8], 1) << "the unit is the metre";
        // The whole picture's width in cells (the map and the legend beside it) at its length.
        double cells = double(width) / (c.per_metre * c.cell_metres);
        EXPECT_NEAR(cells, std::round(cells), 0.01) << width;
    }
}

TEST_F(MapToolTest, KeyOptionsThatDoNotFitTheMaze) {
    dir.write("bad-cell.txt", "0,0 Entry\n9,9 Nowhere\n");
    dir.write("off-grid.txt", "60,0 Beyond\n");
    dir.write("no-text.txt", "# key\n1,0\n");
    dir.write("no-blank.txt", "1,0Hall\n");
    dir.write("latin1.txt", "1,0 M\xFC\x6Cle\n");
    dir.write("twice.txt", "1,0 Hall\n1,0 Hall again\n");
    dir.write("long.txt", "1,0 " + std::string(64, 'x') + "\n");
    struct Case {
        std::vector<std::string> options;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{"--labels=missing.txt"}, 1, "cannot open missing.txt"},
        {{"--labels=bad-cell.txt"}, 2, "bad-cell.txt line 2: cell 9,9 is outside the maze"},
        {{"--labels=off-grid.txt"}, 2, "off-grid.txt line 1: not \"X,Y TEXT\""},
        {{"--labels=no-text.txt"}, 2, "no-text.txt line 2: no text after the cell"},
        {{"--labels=no-blank.txt"}, 2, "no-blank.txt line 1: not \"X,Y TEXT\""},
        {{"--labels=latin1.txt"}, 2, "latin1.txt line 1: the text is not UTF-8"},
        {{"--labels=twice.txt"}, 2, "twice.txt line 2: cell 1,0 has a label already"},
        {{"--labels=long.txt"}, 2, "long.txt line 1: a text longer than 63 bytes"},
        {{"--labels="}, 2, "--labels needs a file"},
        {{"--number=rooms"}, 2, "bad value 'rooms' for --number (dead-ends or junctions)"},
        {{"--start=9,9"}, 2, "--start=9,9: the cell is outside the maze"},
        {{"--exit=3,0"}, 2, "--exit=3,0: the cell is outside the maze"},
        {{"--exit=1"}, 2, "bad value '1' for --exit"},
        {{"--start=0,45"}, 2, "bad value '0,45' for --start"},
        {{"--start=0,0", "--route=longest"}, 2, "a route marks its own ends"},
        {{"--sheets=0x2"}, 2, "bad value '0x2' for --sheets"},
        {{"--sheets=3by2"}, 2, "bad value '3by2' for --sheets"},
        {{"--sheets=2x"}, 2, "bad value '2x' for --sheets"},
        {{"--sheets=2x+3"}, 2, "bad value '2x+3' for --sheets"},
        {{"--sheets=1000x1"}, 2, "bad value '1000x1' for --sheets"},
        {{"--sheets=2x3x4"}, 2, "bad value '2x3x4' for --sheets"},
        {{"--sheets=2x2", "--cell=1in"}, 2, "--sheets and --cell both set the length of a cell"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options[0]);
        std::vector<std::string> args = {"export", sampler, "out.pdf"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ProcessRun o = map(args);
        EXPECT_EQ(o.exit_code, c.status);
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_FALSE(fs::exists(dir.file("out.pdf")));
    }
}

// Luminance of a pixel, 0..255.
int luminance(std::tuple<int, int, int> c) {
    auto [r, g, b] = c;
    return (299 * r + 587 * g + 114 * b) / 1000;
}

TEST_F(MapToolTest, TheSvgRendersAsThePngExport) {
    dir.write("labels.txt", "0,0 Entry\n4,1 Lair\n");
    const std::vector<std::string> optionsets[] = {
        {},
        {"--route=longest", "--legend", "--labels=labels.txt", "--cell=1in"},
        {"--no-grid", "--start=1,2", "--number=junctions"},
        {"--style=screen", "--ppg=10", "--whole", "--route=0,0:2,1", "--legend"},
    };
    for (const auto& options : optionsets) {
        std::string trace;
        for (const std::string& o : options) {
            trace += o + " ";
        }
        SCOPED_TRACE(trace);
        for (const char* name : {"map.svg", "map.png"}) {
            std::vector<std::string> args = {"export", sampler, name, "--ppg=30"};
            args.insert(args.end(), options.begin(), options.end());
            ProcessRun o = map(args);
            ASSERT_EQ(o.exit_code, 0) << o.err;
        }
        ProcessRun render = spawn("rsvg-convert", {"map.svg", "-o", "svg.png"});
        ASSERT_EQ(render.exit_code, 0) << render.err;
        Picture svg = read_png(dir.file("svg.png"));
        Picture png = read_png(dir.file("map.png"));
        ASSERT_TRUE(svg.read && png.read);
        ASSERT_EQ(svg.width, png.width);
        ASSERT_EQ(svg.height, png.height);
        // Loosely: smoothing and the fonts may differ at the edges of shapes and letters.
        int differing = 0;
        for (int y = 0; y < png.height; y++) {
            for (int x = 0; x < png.width; x++) {
                differing += std::abs(luminance(svg.at(x, y)) - luminance(png.at(x, y))) > 100;
            }
        }
        EXPECT_LT(differing, png.width * png.height / 50) << differing << " pixels differ";
    }
}

TEST_F(MapToolTest, ASvgOfAFifteenHundredCellMazeIsSmallAndHasEveryWall) {
    ASSERT_EQ(map({"carve", "--seed=1", "-n1500", "--out=batch"}).exit_code, 0);
    ASSERT_EQ(map({"export", "batch/corrix-1.dat", "maze.svg"}).exit_code, 0);
    ASSERT_EQ(map({"export", "batch/corrix-1.dat", "maze.json"}).exit_code, 0);
    std::string text = read_file(dir.file("maze.svg"));
    size_t cells = count_lines(read_file(dir.file("batch/corrix-1.dat")));
    ASSERT_EQ(cells, 1500u);
    EXPECT_LE(text.size(), 100 * cells) << text.size() << " bytes";
    // Every side of a listed cell whose byte is a wall (a carved maze's plan has left no
    // unset side) lies wholly under one wall path, in the grid's own cells.
    SvgContents svg;
    ASSERT_TRUE(parse_svg(text, &svg));
    nlohmann::json j = read_json(dir.file("maze.json"));
    auto covered = [&](char along, double line, double from) {
        for (const WallPath& w : svg.walls) {
            if (w.along == along && w.line == line && w.from <= from && w.to >= from + 1) {
                return true;
            }
        }
        return false;
    };
    int walls = 0;
    for (const auto& c : j["cells"]) {
        int x = c["x"], y = c["y"];
        const std::tuple<const char*, char, int, int> sides[] = {{"north", 'h', y, x},
                                                                 {"south", 'h', y + 1, x},
                                                                 {"west", 'v', x, y},
                                                                 {"east", 'v', x + 1, y}};
        for (const auto& [name, along, line, from] : sides) {
            if (c[name] == "wall") {
                walls++;
                EXPECT_TRUE(covered(along, line, from)) << name << " of " << x << "," << y;
            }
        }
    }
    EXPECT_GT(walls, 1500);
}

TEST_F(MapToolTest, TheVttFileAndItsPictureAgree) {
    // The legend stays out of the picture, whose pixels are the file's grid.
    ProcessRun o = map({"export", sampler, "map.dd2vtt", "--ppg=40", "--legend"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    nlohmann::json j = read_json(dir.file("map.dd2vtt"));
    EXPECT_EQ(j["resolution"]["map_size"]["x"], 7);
    // Each door's two ends exactly, in the picture's cells (the grid's plus one).
    std::set<std::tuple<double, double, double, double>> ends;
    for (const auto& p : j["portals"]) {
        ends.insert({p["bounds"][0]["x"].get<double>(), p["bounds"][0]["y"].get<double>(),
                     p["bounds"][1]["x"].get<double>(), p["bounds"][1]["y"].get<double>()});
    }
    const std::set<std::tuple<double, double, double, double>> doors = {
        {2, 1, 3, 1}, // north of (1,0), the grid's top edge
        {1, 2, 2, 2}, // between (0,0) and (0,1)
        {2, 3, 3, 3}, // between (1,1) and (1,2)
        {3, 2, 3, 3}, // between (1,1) and (2,1), door over open
    };
    EXPECT_EQ(ends, doors);
    // Every wall of line_of_sight is ink in the picture, at a quarter, half and three
    // quarters of each cell it runs along (the outline's arch at (0,0) and open side at (1,2)
    // included).
    std::string image = j["image"];
    gsize length = 0;
    guchar* bytes = g_base64_decode(image.c_str(), &length);
    Picture p = read_png_bytes(std::vector<uint8_t>(bytes, bytes + length));
    g_free(bytes);
    ASSERT_TRUE(p.read);
    EXPECT_EQ(p.width, 7 * 40);
    EXPECT_EQ(p.height, 5 * 40);
    int checked = 0;
    for (const auto& wall : j["line_of_sight"]) {
        double x1 = wall[0]["x"], y1 = wall[0]["y"], x2 = wall[1]["x"], y2 = wall[1]["y"];
        double cells = std::max(std::fabs(x2 - x1), std::fabs(y2 - y1));
        for (double k = 0.25; k < cells; k += 0.25) {
            if (std::fmod(k, 1.0) == 0) {
                continue; // a corner, where a neighbouring door's stub may end
            }
            double x = x1 + (x2 - x1) * k / cells;
            double y = y1 + (y2 - y1) * k / cells;
            int px = std::min(int(x * 40), p.width - 1);
            int py = std::min(int(y * 40), p.height - 1);
            EXPECT_TRUE(ink(p.at(px, py))) << "wall at " << x << "," << y;
            checked++;
        }
    }
    EXPECT_GT(checked, 40);
}

TEST_F(MapToolTest, SheetsPastZAndSheetsLeftOut) {
    // A corridor along the grid's top row, fitted to 28 sheets across and one down: upright,
    // a cell of 28 x 523.28 / (62 + 13.5) = 194.06 points fits them (turned only 174), and
    // every sheet holds some of the corridor.
    dir.write("corridor.dat", corridor(0, 0, 59));
    ProcessRun o = map({"export", "corridor.dat", "corridor.pdf", "--sheets=28x1"});
    ASSERT_EQ(o.exit_code, 0) << o.err;
    EXPECT_NE(o.out.find("corridor.pdf: 28 × 1 sheets at 2.70 in a cell, 28 of them printed"),
              std::string::npos)
        << o.out;
    ProcessRun info = spawn("pdfinfo", {"corridor.pdf"});
    EXPECT_NE(info.out.find("Pages:           29\n"), std::string::npos) << info.out;
    struct Page {
        int page;
        const char* label;
    };
    for (const Page& page : {Page{2, "A1 of 28 × 1"}, Page{27, "Z1 of 28 × 1"},
                             Page{28, "AA1 of 28 × 1"}, Page{29, "AB1 of 28 × 1"}}) {
        std::string number = std::to_string(page.page);
        ProcessRun text = spawn("pdftotext", {"-f", number, "-l", number, "corridor.pdf", "-"});
        EXPECT_NE(text.out.find(page.label), std::string::npos) << number << ": " << text.out;
    }
    // A maze in the grid's top-left corner, the whole grid at an inch a cell: 9 x 5 sheets
    // upright (7.27 x 10.69 cells printed, each sheet 6.77 x 10.19 cells on from the one
    // before), of which only A1 holds the maze.
    dir.write("corner.dat", corridor(0, 0, 1));
    ASSERT_EQ(map({"export", "corner.dat", "corner.pdf", "--whole", "--cell=1in"}).exit_code, 0);
    info = spawn("pdfinfo", {"corner.pdf"});
    EXPECT_NE(info.out.find("Pages:           2\n"), std::string::npos) << info.out;
    ProcessRun text = spawn("pdftotext", {"corner.pdf", "-"});
    EXPECT_NE(text.out.find("A1 of 9 × 5"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("1 sheet printed, 9 × 5 in all"), std::string::npos) << text.out;
}

TEST_F(MapToolTest, TheLegendBesideTheMapAndOnTheAssemblySheet) {
    // The SVG's legend: the seven words, and the scale bar's once the length of a cell is
    // known.
    const std::vector<std::string> words = {"wall",  "door",  "arch", "open",
                                            "route", "start", "exit"};
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "--cell=25mm" : "no length");
        std::vector<std::string> args = {"export", sampler, "map.svg", "--legend"};
        if (scaled) {
            args.push_back("--cell=25mm");
        }
        ASSERT_EQ(map(args).exit_code, 0);
        std::string svg = read_file(dir.file("map.svg"));
        size_t legend = svg.find("<g class=\"legend\">");
        ASSERT_NE(legend, std::string::npos);
        for (const std::string& w : words) {
            EXPECT_NE(svg.find(">" + w + "</text>", legend), std::string::npos) << w;
        }
        EXPECT_EQ(svg.find(">1 cell = 25 mm</text>") != std::string::npos, scaled);
    }
    // Beside the map: the picture is wider by the legend and the map's own pixels are as
    // they were.
    ASSERT_EQ(map({"export", sampler, "plain.png", "--ppg=20"}).exit_code, 0);
    ASSERT_EQ(map({"export", sampler, "keyed.png", "--ppg=20", "--legend"}).exit_code, 0);
    Picture plain = read_png(dir.file("plain.png"));
    Picture keyed = read_png(dir.file("keyed.png"));
    ASSERT_TRUE(plain.read && keyed.read);
    EXPECT_GT(keyed.width, plain.width + 2 * 20);
    EXPECT_GE(keyed.height, plain.height);
    int differing = 0;
    for (int y = 0; y < plain.height; y++) {
        for (int x = 0; x < plain.width; x++) {
            differing += plain.at(x, y) != keyed.at(x, y);
        }
    }
    EXPECT_EQ(differing, 0);
    // A tiled PDF has the legend on its assembly sheet only; with --sheets its scale is the
    // length that was fitted.
    ASSERT_EQ(map({"export", sampler, "map.pdf", "--legend", "--cell=2in"}).exit_code, 0);
    ProcessRun first = spawn("pdftotext", {"-f", "1", "-l", "1", "map.pdf", "-"});
    ProcessRun rest = spawn("pdftotext", {"-f", "2", "map.pdf", "-"});
    EXPECT_NE(first.out.find("1 cell = 2 in"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("route"), std::string::npos) << first.out;
    EXPECT_EQ(rest.out.find("route"), std::string::npos) << rest.out;
    EXPECT_EQ(rest.out.find("1 cell"), std::string::npos) << rest.out;
    // Fitted to 2 x 1 sheets: the sampler's 7 cells across on two upright sheets of 523.28
    // points less half a cell, 2 x 523.28 / 7.5 = 139.54 points, 1.94 inches.
    ProcessRun fitted = map({"export", sampler, "fit.pdf", "--legend", "--sheets=2x1"});
    ASSERT_EQ(fitted.exit_code, 0) << fitted.err;
    EXPECT_EQ(fitted.out, "fit.pdf: 2 × 1 sheets at 1.94 in a cell, 2 of them printed\n");
    first = spawn("pdftotext", {"-f", "1", "-l", "1", "fit.pdf", "-"});
    EXPECT_NE(first.out.find("1 cell = 1.94 in"), std::string::npos) << first.out;
}

// The cells along the grid's four edges, every side of each a wall: every format has every
// wall, the last column's and the last row's as well as the first ones'.
TEST_F(MapToolTest, AMazeAlongEveryEdgeOfTheGridHasEveryWallInEveryFormat) {
    std::vector<std::array<int, 6>> cells;
    for (int x = 0; x < 60; x++) {
        for (int y = 0; y < 45; y++) {
            if (x == 0 || y == 0 || x == 59 || y == 44) {
                cells.push_back({x, y, 1, 1, 1, 1});
            }
        }
    }
    dir.write("ring.dat", maze_file(cells));
    // The walls as unit pieces in the pictures' cells (the grid's, one further for the
    // margin): (x, y, 0) from (x, y) to (x + 1, y), (x, y, 1) from (x, y) to (x, y + 1).
    std::set<std::tuple<int, int, int>> pieces;
    for (const auto& c : cells) {
        int x = c[0] + 1;
        int y = c[1] + 1;
        pieces.insert({x, y, 0});
        pieces.insert({x, y + 1, 0});
        pieces.insert({x, y, 1});
        pieces.insert({x + 1, y, 1});
    }
    // A picture of `scale` pixels a cell whose cell (0,0) begins at (left, top): ink within
    // `reach` pixels of a quarter, a half and three quarters along every piece, and none in
    // the middle of a listed cell.
    auto expect_walls = [&](const Picture& p, double left, double top, double scale, int reach) {
        auto inked = [&](double fx, double fy) {
            for (int dy = -reach; dy <= reach; dy++) {
                for (int dx = -reach; dx <= reach; dx++) {
                    int x = std::clamp(static_cast<int>(left + fx * scale) + dx, 0, p.width - 1);
                    int y = std::clamp(static_cast<int>(top + fy * scale) + dy, 0, p.height - 1);
                    if (ink(p.at(x, y))) {
                        return true;
                    }
                }
            }
            return false;
        };
        int missing = 0;
        for (const auto& [x, y, vertical] : pieces) {
            for (double k : {0.25, 0.5, 0.75}) {
                bool here = vertical ? inked(x, y + k) : inked(x + k, y);
                if (!here && missing++ < 5) {
                    ADD_FAILURE() << "no wall " << (vertical ? "down" : "across") << " from "
                                  << x - 1 << "," << y - 1 << " in the grid's cells";
                }
            }
        }
        EXPECT_EQ(missing, 0);
        for (const auto& c : cells) {
            EXPECT_FALSE(ink(p.at(static_cast<int>(left + (c[0] + 1.5) * scale),
                                  static_cast<int>(top + (c[1] + 1.5) * scale))))
                << "ink in the middle of " << c[0] << "," << c[1];
        }
    };

    // Universal VTT: its walls are exactly the pieces, and its picture shows them.
    ASSERT_EQ(map({"export", "ring.dat", "ring.dd2vtt", "--ppg=40"}).exit_code, 0);
    nlohmann::json j = read_json(dir.file("ring.dd2vtt"));
    EXPECT_EQ(j["resolution"]["map_size"]["x"], 62);
    EXPECT_EQ(j["resolution"]["map_size"]["y"], 47);
    std::set<std::tuple<int, int, int>> found;
    for (const auto& wall : j["line_of_sight"]) {
        for (size_t k = 0; k + 1 < wall.size(); k++) {
            double x1 = wall[k]["x"], y1 = wall[k]["y"], x2 = wall[k + 1]["x"],
                   y2 = wall[k + 1]["y"];
            ASSERT_TRUE(x1 == x2 || y1 == y2) << "a wall off the grid's lines";
            for (double t = 0; t < std::fabs(x2 - x1) + std::fabs(y2 - y1); t++) {
                if (x1 == x2) {
                    found.insert({static_cast<int>(x1), static_cast<int>(std::min(y1, y2) + t), 1});
                } else {
                    found.insert({static_cast<int>(std::min(x1, x2) + t), static_cast<int>(y1), 0});
                }
            }
        }
    }
    EXPECT_EQ(found, pieces);
    EXPECT_TRUE(j["portals"].empty());
    std::string image = j["image"];
    gsize length = 0;
    guchar* bytes = g_base64_decode(image.c_str(), &length);
    Picture embedded = read_png_bytes(std::vector<uint8_t>(bytes, bytes + length));
    g_free(bytes);
    ASSERT_TRUE(embedded.read);
    EXPECT_EQ(embedded.width, 62 * 40);
    EXPECT_EQ(embedded.height, 47 * 40);
    {
        SCOPED_TRACE("the VTT file's picture");
        expect_walls(embedded, 0, 0, 40, 1);
    }

    // PNG, and SVG as rsvg-convert renders it, at 40 pixels a cell.
    ASSERT_EQ(map({"export", "ring.dat", "ring.png", "--ppg=40"}).exit_code, 0);
    ASSERT_EQ(map({"export", "ring.dat", "ring.svg", "--ppg=40"}).exit_code, 0);
    ASSERT_EQ(spawn("rsvg-convert", {"ring.svg", "-o", "svg.png"}).exit_code, 0);
    for (const char* name : {"ring.png", "svg.png"}) {
        SCOPED_TRACE(name);
        Picture p = read_png(dir.file(name));
        ASSERT_TRUE(p.read);
        EXPECT_EQ(p.width, 62 * 40);
        EXPECT_EQ(p.height, 47 * 40);
        expect_walls(p, 0, 0, 40, 1);
    }

    // PDF, rendered by pdftoppm: the outer walls' ink spans the 60 x 45 cells of the grid.
    ASSERT_EQ(map({"export", "ring.dat", "ring.pdf"}).exit_code, 0);
    ASSERT_EQ(spawn("pdftoppm", {"-png", "-r", "144", "-singlefile", "ring.pdf", "page"}).exit_code,
              0);
    Picture page = read_png(dir.file("page.png"));
    ASSERT_TRUE(page.read);
    int low_x = page.width, high_x = -1, low_y = page.height, high_y = -1;
    for (int y = 0; y < page.height; y++) {
        for (int x = 0; x < page.width; x++) {
            if (ink(page.at(x, y))) {
                low_x = std::min(low_x, x);
                high_x = std::max(high_x, x);
                low_y = std::min(low_y, y);
                high_y = std::max(high_y, y);
            }
        }
    }
    ASSERT_GT(high_x, low_x);
    double scale = (high_x + 1 - low_x) / 60.0;
    EXPECT_NEAR((high_y + 1 - low_y) / 45.0, scale, 0.2);
    {
        SCOPED_TRACE("the PDF");
        expect_walls(page, (low_x + high_x + 1) / 2.0 - 31 * scale,
                     (low_y + high_y + 1) / 2.0 - 23.5 * scale, scale, 2);
    }

    // JSON: every cell listed, with four walls.
    ASSERT_EQ(map({"export", "ring.dat", "ring.json"}).exit_code, 0);
    nlohmann::json listed = read_json(dir.file("ring.json"));
    std::set<std::pair<int, int>> want;
    for (const auto& c : cells) {
        want.insert({c[0], c[1]});
    }
    std::set<std::pair<int, int>> got;
    for (const auto& c : listed["cells"]) {
        got.insert({c["x"].get<int>(), c["y"].get<int>()});
        for (const char* side : {"north", "east", "south", "west"}) {
            EXPECT_EQ(c[side], "wall") << c["x"] << "," << c["y"] << " " << side;
        }
    }
    EXPECT_EQ(got, want);

    // The same ring with every side a door (code 2): the VTT's portals are exactly the pieces,
    // each one cell long, and no wall is left.
    for (auto& c : cells) {
        c[2] = c[3] = c[4] = c[5] = 2;
    }
    dir.write("doors.dat", maze_file(cells));
    ASSERT_EQ(map({"export", "doors.dat", "doors.dd2vtt"}).exit_code, 0);
    nlohmann::json d = read_json(dir.file("doors.dd2vtt"));
    EXPECT_TRUE(d["line_of_sight"].empty());
    std::set<std::tuple<int, int, int>> portals;
    for (const auto& portal : d["portals"]) {
        double x1 = portal["bounds"][0]["x"], y1 = portal["bounds"][0]["y"],
               x2 = portal["bounds"][1]["x"], y2 = portal["bounds"][1]["y"];
        ASSERT_EQ(std::fabs(x2 - x1) + std::fabs(y2 - y1), 1.0) << "a portal not one cell long";
        portals.insert({static_cast<int>(std::min(x1, x2)), static_cast<int>(std::min(y1, y2)),
                        x1 == x2 ? 1 : 0});
    }
    EXPECT_EQ(portals.size(), d["portals"].size()) << "a door given twice";
    EXPECT_EQ(portals, pieces);
}

} // namespace
