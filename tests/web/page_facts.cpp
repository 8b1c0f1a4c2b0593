// Prints the browser page's facts (the key legend of every screen, the paper, the map
// drawing's layout) as the native build has them: the page tests hold what the page shows
// against this.
#include "page/page_facts.h"

#include <cstdio>

int main() {
    std::puts(page_facts_json().c_str());
    return 0;
}
