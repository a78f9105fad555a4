#pragma once

// How the desktop ties the running program to its entry in the menus: the entry's file name
// (it.velmora.Velmora.desktop, also the program's identity on Wayland) and the window class
// that the entry's StartupWMClass names, so that docks show the program's icon and can pin it.

inline constexpr const char *IdDesktop = "it.velmora.Velmora";
inline constexpr const char *ClasseFinestre = "velmora";

// Sets the application's name (the class of its windows) and its desktop entry. Call it
// right after the application object is made, before any window is shown.
void ImpostaIdentitaDesktop();
