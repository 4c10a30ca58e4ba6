#include "Form1.h"

namespace tunedeck {

void Form1::initGenres() {}

} // namespace tunedeck
