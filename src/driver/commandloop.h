// The one-key command loop over the plan, with the help screen, load prompt and exit prompt.
#pragma once

void commandloop();
void show_help();
void load_prompt();
void confirmexit();
void waitkey();
