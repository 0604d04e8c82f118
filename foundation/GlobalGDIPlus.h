#pragma once
// Start-up clean-up: removes a stale "gdiplus11.dll" left beside the program, unless a
// debugger is attached. Called once by the program's start-up, before any form exists.
void NettoyerGDIPlus();
