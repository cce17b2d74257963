#pragma once
// The product's name and version, shown by the splash, the about box and the main window's title.
inline constexpr const char* ProductName = "Tarvino";
inline constexpr const char* ProductVersion = "2.8.6";
