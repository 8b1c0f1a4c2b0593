// The one-key command loop over the plan, with the help screen, load prompt and exit prompt.
#pragma once

void commandloop();
void showhelp();
void loadprompt();
void confirmexit();
void waitkey();
