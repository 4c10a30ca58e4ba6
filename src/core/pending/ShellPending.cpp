#include "Form1.h"
#include "dialogs/MenuTree.h"

namespace tunedeck {

bool Form1::Form_Load() {
    return true;
}
void Form1::Form_Unload() {}
void Form1::itemexit_Click() {
    platform.closeMainWindow();
}
void Form1::itemabout_Click() {}
std::string Form1::readSetting(const std::string&, const std::string&, const std::string& def) {
    return def;
}
void Form1::writeSetting(const std::string&, const std::string&, const std::string&) {}
int Form1::clientWidth() const {
    return 0;
}
int Form1::clientHeight() const {
    return 0;
}
void Form1::Form_Resize() {}
void Form1::placeHorizontalSplitter(int&) {}
void Form1::placeVerticalSplitter(int&) {}
void Form1::imgSplitter_MouseDown(int, int) {}
void Form1::imgSplitter_MouseMove(int, int) {}
void Form1::imgSplitter_MouseUp(int, int) {}
void Form1::imgSplitter2_MouseDown(int, int) {}
void Form1::imgSplitter2_MouseMove(int, int) {}
void Form1::imgSplitter2_MouseUp(int, int) {}
void Form1::menu_Click(const std::string&, int) {}
void Form1::menu_AboutToShow(const std::string&) {}
void buildMenus(Menu&) {}

} // namespace tunedeck
