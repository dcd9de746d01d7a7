// Windows enlarges the window of a program that is not aware of the display's scale itself.
#include "DesktopScale.h"

int DesktopScaleFactor() {
    return 1;
}
