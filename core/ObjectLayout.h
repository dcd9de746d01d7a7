// Where the objects of a task stand, and how they are drawn from the icon sheet.
#pragma once

#include "graphics/Graphics.h"

#include <string>
#include <string_view>
#include <vector>

// The icon sheet: 10 columns by 8 rows of 50 x 50 cells.
inline constexpr int IconColumns = 10;
inline constexpr int IconRows = 8;
inline constexpr int IconCellSize = 50;

// The layout string of a count from 1 to 10: per object six digits, x then y, each three
// digits zero-padded, of the object's top-left corner. Empty outside 1 to 10.
std::string_view LayoutString(int count);

// The side of the square each object is drawn in: 100 up to five objects, 75 from six on.
int ObjectSize(int count);

// The top-left corners read from the layout string of count.
std::vector<TPoint> ObjectPlaces(int count);

// Draws count copies of one random cell of the icon sheet at sheetPath onto canvas: the
// column is drawn first, then the row; the cell is keyed on its lower-left pixel and
// stretched to ObjectSize(count). Throws when the sheet cannot be loaded.
void drawobjects(TCanvas& canvas, int count, const std::string& sheetPath);
