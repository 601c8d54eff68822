#pragma once
// The one-line text of a place: name, latitude text and longitude text separated by semicolons.

#include <string>

#include "model/TDefinedloc.h"

// The written form "%s; %s; %s" of the name, AngleToStr(latitude) and AngleToStr(longitude).
// Latitude comes first in the line although the record keeps longitude first.
std::string LocationLineText(const std::string& name, long double latitude, long double longitude);

// The same with AngleToPreciseStr: a scale point's box, whose angles keep fractions of a second.
std::string PreciseLocationLineText(const std::string& name, long double latitude,
                                    long double longitude);

// The part of that line after the name and "; ": AngleToStr(latitude) "; " AngleToStr(longitude).
std::string LocationAnglesText(long double latitude, long double longitude);

// The place's name as `line` shows it, to name the place to the user: the text before the first
// ";" (all of it when there is none) without the blanks and tabs at its ends. Unlike the record's
// LocName, its delimiters stay ("Cape Alava, WA").
std::string LocationLineName(const std::string& line);

// Reads `line` into `record`. Grammar: every angle delimiter counts as a space; no ";" at all is a
// valid line that changes nothing; otherwise name ";" latitude ";" longitude, where the name is
// kept untrimmed and a further ";" stays in the longitude text (and makes it fail). Fills only
// LocName, Latitude and Longitude, as far as they were read; when `scaling` is set and the
// latitude was read, the pixel position is reset to (0, 0). Angle messages come from StrToAngle.
bool ParseLocation(const std::string& line, TDefinedloc& record, bool scaling);
