// The browser backend's picture: the last one presented goes to the page's canvas only when
// the program is about to give the browser a turn, which shows it.
#pragma once

void web_show_picture(); // hands the page the picture it has not been given yet, if any
