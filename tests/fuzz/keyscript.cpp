// Fuzz target: the key-script parser, on the input as the script's text. A script it takes
// must consist of well-formed items only; one it refuses leaves an empty script and a message.
// A script without <shot> or <text> (which would write files) is also played to its end.
#include "fuzz_targets.h"

#include "platform/glue/input.h"
#include "platform/harness/keyscript.h"
#include "platform/pc/keyboard.h"
#include "platform/pc/mousedrv.h"

#include <cstring>

namespace {

bool itemwellformed(int32_t index, bool* writes_files) {
    const KeyScriptItem* item = keyscript_item(index);
    if (item == nullptr) {
        return false;
    }
    switch (item->kind) {
    case SCRIPT_KEY:
        return item->code >= 0 && item->code <= 255 && item->scan >= 0 && item->scan <= 255;
    case SCRIPT_MOUSE:
        return item->buttons >= 0 && item->buttons <= 7;
    case SCRIPT_SHOT:
    case SCRIPT_TEXT: {
        *writes_files = true;
        // The name ends within its slot (a NUL byte in the script ends it early).
        const char* name = keyscript_name(item->name_index);
        return item->name_index >= 0 && strnlen(name, KEYSCRIPT_NAME_SIZE) < KEYSCRIPT_NAME_SIZE;
    }
    case SCRIPT_AFTER: {
        const KeyScriptItem* next = keyscript_item(index + 1);
        return item->count >= 1 && next != nullptr && next->kind == SCRIPT_KEY;
    }
    default:
        return false;
    }
}

} // namespace

int fuzz_keyscript(const uint8_t* data, size_t size) {
    keyboard_reset();
    input_reset();
    mousedrv_reset(true);
    char message[256];
    bool parsed =
        keyscript_parse(reinterpret_cast<const char*>(data), size, message, sizeof message);
    fuzz_require(memchr(message, '\0', sizeof message) != nullptr);
    int32_t count = keyscript_item_count();
    if (!parsed) {
        fuzz_require(count == 0 && message[0] != '\0' && !keyscript_active());
        return 0;
    }
    fuzz_require(count >= 0 && count <= KEYSCRIPT_MAX_ITEMS);
    fuzz_require(static_cast<size_t>(count) <= size);
    fuzz_require(keyscript_item(count) == nullptr && keyscript_item(-1) == nullptr);
    bool writes_files = false;
    for (int32_t k = 0; k < count; k++) {
        fuzz_require(itemwellformed(k, &writes_files));
    }
    if (writes_files) {
        return 0;
    }
    // Played as the input layer plays it: every turn's keystrokes read at once, a few key
    // polls in between. Each turn takes at least one item.
    int32_t turns = 0;
    HostEvent event;
    while (keyscript_turn(&event)) {
        fuzz_require(++turns <= count);
        input_take_event(event);
        while (!keyboard_empty()) {
            input_read_key();
        }
        keyscript_on_keystroke_read();
        for (int k = 0; k < 3; k++) {
            if (keyscript_on_key_poll(&event)) {
                input_take_event(event);
                while (!keyboard_empty()) {
                    input_read_key();
                }
            }
        }
    }
    fuzz_require(!keyscript_active());
    return 0;
}
