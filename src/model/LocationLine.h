#pragma once
// The one-line text of a place: name, latitude text and longitude text separated by semicolons.

#include <string>
#include <string_view>

#include "model/TDefinedloc.h"

// How a line writes its angles: a typed place in whole seconds (AngleToStr); a place read from a
// file, or one edited from such a line, with the precision it came with (AngleToPreciseStr), so
// that its line, an export and the entry dialog all keep it.
enum class AngleForm { WholeSeconds, Precise };

// The text of one angle of a line in `form`.
std::string LineAngleText(long double angle, AngleForm form);

// The written form "%s; %s; %s" of the name, the latitude text and the longitude text.
// Latitude comes first in the line although the record keeps longitude first.
std::string LocationLineText(const std::string& name, long double latitude, long double longitude,
                             AngleForm form = AngleForm::WholeSeconds);

// The part of that line after the name and "; ": the latitude text "; " the longitude text.
std::string LocationAnglesText(long double latitude, long double longitude,
                               AngleForm form = AngleForm::WholeSeconds);

// True when whole seconds would lose some of the precision of `latitude` or `longitude`.
bool HasSubSecondPrecision(long double latitude, long double longitude);

// The place's name as `line` shows it, to name the place to the user: the text before the first
// ";" (all of it when there is none) without the blanks and tabs at its ends. Unlike the record's
// LocName, its delimiters stay ("Cape Alava, WA").
std::string LocationLineName(std::string_view line);

// Reads `line` into `record`. Grammar: every angle delimiter counts as a space; no ";" at all is a
// valid line that changes nothing; otherwise name ";" latitude ";" longitude, where the name is
// kept untrimmed and a further ";" stays in the longitude text (and makes it fail). Fills only
// LocName, Latitude and Longitude, as far as they were read; when `scaling` is set and the
// latitude was read, the pixel position is reset to (0, 0). Angle messages come from StrToAngle.
bool ParseLocation(std::string_view line, TDefinedloc& record, bool scaling);
