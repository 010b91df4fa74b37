#pragma once
// The game's texts as the rules see them. The dialog and UI text tables are
// read by the application controller; the rules reach them through the two
// lookups below, which the application installs when it starts. Until then
// (and in tests that install nothing) every text is empty.
//
// A lookup takes a key and an index: an index of 0 or more is appended to
// the key in decimal digits ("CharacterClass" with 2 reads "CharacterClass2");
// a negative index leaves the key as it is. A missing key is reported by the
// installed lookup and reads as empty text.
//
// Main thread only.
#include <functional>
#include <string>

using TextLookup = std::function<std::string(const std::string& key, int index)>;

std::string GetDialogText(const std::string& key, int index = -1);
std::string GetUiText(const std::string& key, int index = -1);

// Install a lookup and return the previous one; an empty lookup makes every
// text empty again.
TextLookup SetDialogTextSource(TextLookup lookup);
TextLookup SetUiTextSource(TextLookup lookup);

// Replaces the first marker "##n##" of the text by the value; a text without
// that marker is returned as it is.
std::string ReplaceTextMarker(int n, const std::string& text, const std::string& value);
