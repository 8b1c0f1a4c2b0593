// One seed's maze, carved the way the driver carves from the command line; the conditions
// on a maze's figures that choose which mazes a batch keeps.
#include "maps/batch.h"

#include "display/planview.h"
#include "driver/driver.h"
#include "driver/options.h"
#include "model/carver.h"
#include "model/maze.h"
#include "platform/pc/crand.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Carves a maze from a seed, parses conditions such as "loops>=3 share<50" and tests a maze's
// statistics against them, and holds a lock on a batch's folder. The carve takes its chances from
// variables outside the function, which keep the given settings afterwards. A parsed condition
// stores an index into FIGURES, and the test uses that index to fetch the value from a MapStats
// the caller has filled. The descriptor from map_batch_take carries the folder lock, so it must
// stay open while the batch works and then go to map_batch_release.
int16_t map_carve(uint16_t seed, const MapCarveSettings* settings) {
    // The driver's start-up as far as the carve sees it: the chances, then the carve of the
    // command line.
    carver_reset();
    wall_chance = settings->wall_chance;
    door_chance = settings->door_chance;
    arch_chance = settings->arch_chance;
    int16_t gave_up = carve_model(seed, settings->target);
    wall_unset_sides();
    return gave_up;
}

namespace {

// A row's position is the figure number kept in MapCondition, so reordering rows changes what a
// stored number means.
struct Figure {
    const char* name;
    // Counts are widened to double so that they and the fractional share go through the same
    // comparisons.
    double (*value)(const MapStats* s);
};

// In the order the statistics' JSON lists them.
constexpr Figure FIGURES[MAP_FIGURES] = {
    {"listed", [](const MapStats* s) { return double(s->listed); }},
    {"occupied", [](const MapStats* s) { return double(s->occupied); }},
    {"sides.wall", [](const MapStats* s) { return double(s->sides_wall); }},
    {"sides.door", [](const MapStats* s) { return double(s->sides_door); }},
    {"sides.arch", [](const MapStats* s) { return double(s->sides_arch); }},
    {"sides.open", [](const MapStats* s) { return double(s->sides_open); }},
    {"sides.unset", [](const MapStats* s) { return double(s->sides_unset); }},
    {"sides.other", [](const MapStats* s) { return double(s->sides_other); }},
    {"disagreeing", [](const MapStats* s) { return double(s->disagreeing); }},
    {"passages", [](const MapStats* s) { return double(s->passages); }},
    {"dead_ends", [](const MapStats* s) { return double(s->dead_ends); }},
    {"junctions", [](const MapStats* s) { return double(s->junctions); }},
    {"regions", [](const MapStats* s) { return double(s->regions); }},
    {"loops", [](const MapStats* s) { return double(s->loops); }},
    {"longest_route", [](const MapStats* s) { return double(s->longest); }},
    {"share", [](const MapStats* s) { return s->share; }},
};

// The operator at text, longest first: its length, 0 when there is none.
size_t read_compare(const char* text, int16_t* compare) {
    // Tested before the single characters: otherwise "<=5" would match '<' and leave "=5" as the
    // number.
    if (text[0] == '<' && text[1] == '=') {
        *compare = COMPARE_AT_MOST;
        return 2;
    }
    if (text[0] == '>' && text[1] == '=') {
        *compare = COMPARE_AT_LEAST;
        return 2;
    }
    switch (text[0]) {
    case '<':
        *compare = COMPARE_LESS;
        return 1;
    case '>':
        *compare = COMPARE_MORE;
        return 1;
    case '=':
        *compare = COMPARE_EQUAL;
        return 1;
    default:
        return 0;
    }
}

// One word of length n: NAME, an operator, a number.
int16_t read_condition(const char* text, size_t n, MapCondition* c) {
    // For "dead_ends>=3" the name takes 9 characters, the operator 2 and the number the remaining
    // 1 of n = 12.
    size_t name = 0;
    while (name < n &&
           ((text[name] >= 'a' && text[name] <= 'z') || text[name] == '_' || text[name] == '.')) {
        name++;
    }
    // A name that fills the whole word has no operator. The operator cannot run past the word,
    // which ends at a blank or the closing NUL, so the subtraction below does not wrap.
    size_t op = name == 0 || name >= n ? 0 : read_compare(text + name, &c->compare);
    if (op == 0) {
        return CONDITIONS_BAD;
    }
    char number[64];
    size_t digits = n - name - op;
    if (digits == 0 || digits >= sizeof number) {
        return CONDITIONS_BAD;
    }
    memcpy(number, text + name + op, digits);
    number[digits] = '\0';
    // The number must use up the rest of the word, because strtod would silently stop at trailing
    // characters.
    if (decimal_number_length(number) != digits) {
        return CONDITIONS_BAD;
    }
    c->value = strtod(number, nullptr);
    for (int16_t k = 0; k < MAP_FIGURES; k++) {
        // The lengths must agree as well: strncmp alone would accept "l" for "listed".
        if (strlen(FIGURES[k].name) == name && strncmp(FIGURES[k].name, text, name) == 0) {
            c->figure = k;
            return CONDITIONS_READ;
        }
    }
    return CONDITIONS_UNKNOWN_FIGURE;
}

} // namespace

const char* map_figure_name(int16_t figure) {
    return FIGURES[figure].name;
}

// The index is not checked here; it must lie in 0..MAP_FIGURES - 1, as those set by read_condition
// do.
double map_figure(const MapStats* stats, int16_t figure) {
    return FIGURES[figure].value(stats);
}

int16_t map_read_conditions(const char* text, MapConditions* conditions, char* word, size_t size) {
    // New conditions are appended to a copy, so a bad word anywhere in the text leaves the
    // caller's set as it was.
    MapConditions read = *conditions;
    const char* p = text;
    int16_t words = 0;
    for (;;) {
        while (*p == ' ' || *p == '\t') {
            p++;
        }
        if (*p == '\0') {
            break;
        }
        size_t n = strcspn(p, " \t");
        // Copied out before the checks, so that on an error the caller holds the word that caused
        // it, cut to size if need be.
        snprintf(word, size, "%.*s", static_cast<int>(n), p);
        if (read.count >= MAP_CONDITIONS_MAX) {
            return CONDITIONS_TOO_MANY;
        }
        int16_t status = read_condition(p, n, &read.items[read.count]);
        if (status != CONDITIONS_READ) {
            return status;
        }
        read.count++;
        // Counted apart from read.count, which may already include conditions from an earlier
        // call.
        words++;
        p += n;
    }
    if (words == 0) {
        snprintf(word, size, "%s", text);
        return CONDITIONS_NONE;
    }
    *conditions = read;
    return CONDITIONS_READ;
}

// Every condition must hold, so an empty set accepts any maze.
int16_t map_conditions_met(const MapConditions* conditions, const MapStats* stats) {
    for (int16_t k = 0; k < conditions->count; k++) {
        const MapCondition& c = conditions->items[k];
        double v = map_figure(stats, c.figure);
        // Equality is exact: a share of 33.33... does not meet "share=33.3". A maze with no listed
        // cell has a longest route of -1 and so meets "longest_route<5".
        bool met = c.compare == COMPARE_LESS       ? v < c.value
                   : c.compare == COMPARE_AT_MOST  ? v <= c.value
                   : c.compare == COMPARE_EQUAL    ? v == c.value
                   : c.compare == COMPARE_AT_LEAST ? v >= c.value
                                                   : v > c.value;
        if (!met) {
            return 0;
        }
    }
    return -1;
}

namespace {

// A leftover: the mark, a name, a dot and six letters or digits.
bool is_leftover(const char* name) {
    size_t mark = strlen(MAP_BATCH_MARK);
    size_t n = strlen(name);
    // The 8 is one character of name, the dot and the six at the end; it also keeps n - 7 from
    // wrapping.
    if (n < mark + 8 || strncmp(name, MAP_BATCH_MARK, mark) != 0 || name[n - 7] != '.') {
        return false;
    }
    for (size_t k = n - 6; k < n; k++) {
        char c = name[k];
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) {
            return false;
        }
    }
    return true;
}

} // namespace

int map_batch_take(const char* folder, int32_t* removed) {
    *removed = 0;
    int held = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0) {
        return -1;
    }
    // Alone in the folder, no other batch's temporary can be in use.
    if (flock(held, LOCK_EX | LOCK_NB) == 0) {
        // closedir closes the descriptor it was given, so the listing gets a duplicate. Both share
        // one lock, which lasts until held is closed too.
        int listed = dup(held);
        DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr;
        if (entries == nullptr && listed >= 0) {
            close(listed);
        }
        while (entries != nullptr) {
            const dirent* entry = readdir(entries);
            if (entry == nullptr) {
                break;
            }
            // Only the user's own: in a folder shared with others (as /tmp is), a file under
            // such a name that another user made is theirs, even to a batch run as root.
            struct stat status;
            // unlinkat comes last, so only files really deleted are counted; a symbolic link is
            // judged as itself and fails the regular file test.
            if (is_leftover(entry->d_name) &&
                fstatat(held, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
                unlinkat(held, entry->d_name, 0) == 0) {
                (*removed)++;
            }
        }
        if (entries != nullptr) {
            closedir(entries);
        }
    }
    // Shared, so several batches can work in the folder at once, while any of them makes a
    // newcomer's exclusive attempt fail and skip the sweep. This call waits while another batch is
    // sweeping.
    flock(held, LOCK_SH);
    return held;
}

void map_batch_release(int held) {
    // Accepts the -1 of a failed take; closing the descriptor is what gives up the lock.
    if (held >= 0) {
        close(held);
    }
}
