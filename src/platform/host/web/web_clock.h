// The browser build's clock, for the browser backend: looks at the page's clock now. Called
// after every wait, sleep and turn of the browser, so that host_ticks_ms tells the time that
// passed in it.
#pragma once

void web_clock_refresh();
