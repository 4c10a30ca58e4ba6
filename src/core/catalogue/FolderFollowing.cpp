#include "Form1.h"

namespace tunedeck {

void Form1::startWatching() {}

void Form1::folders_Changed(const FolderEvents& /*events*/) {}

void Form1::watchTimer_Tick() {}

} // namespace tunedeck
