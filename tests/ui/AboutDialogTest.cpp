#include "dialogs/AboutDialog.h"
#include "UiTest.h"
#include "desktop/FontScale.h"
#include "dialogs/frmAbout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

class AboutDialogTest : public ::testing::Test, protected uitest::WithApp {
protected:
    AboutDialogTest() {
        model.Form_Load();
        owner.setGeometry(100, 100, 800, 600);
        owner.setWindowIcon(QIcon(":/icons/song.svg"));
    }
    tunedeck::frmAbout model;
    QWidget owner;
};

} // namespace

// The box is the model's twips in pixels, grown as much as its font is larger than the design font, with
// the model's caption, title, notice and contact lines, and offers neither a minimise nor a maximise box.
TEST_F(AboutDialogTest, ShowsTheModelAtItsSize) {
    AboutDialog box(model, 15, 15, &owner);
    const FontScale scale = FontScale::of(box.font(), 15, 15);
    EXPECT_EQ(box.size(), QSize(static_cast<int>(std::lround(354.4 * scale.x)),
                                static_cast<int>(std::lround(296.8 * scale.y)))); // 5316 x 4452 twips
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(box.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(box.windowTitle(), "About Tunedeck");
    EXPECT_EQ(box.titleLabel()->text().toStdString(), model.lblTitle);
    EXPECT_EQ(box.noticeLabel()->text().toStdString(), model.lblDisclaimer);
    ASSERT_EQ(box.contactFields().size(), static_cast<qsizetype>(model.contactLines.size()));
    for (qsizetype i = 0; i < box.contactFields().size(); ++i) {
        const QLineEdit* field = box.contactFields().at(i);
        EXPECT_EQ(field->text().toStdString(), model.contactLines[static_cast<std::size_t>(i)]);
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_FALSE(field->hasFrame());
        EXPECT_EQ(field->palette().color(QPalette::Base), box.palette().color(QPalette::Window));
    }
    EXPECT_EQ(box.windowIcon().cacheKey(), owner.windowIcon().cacheKey());
}

// Shown over its owner, the box stands centred on it, and OK closes it.
TEST_F(AboutDialogTest, OpensCentredAndClosesWithOk) {
    owner.show();
    AboutDialog box(model, 15, 15, &owner);
    QPoint centre;
    QTimer::singleShot(0, [&] {
        centre = box.frameGeometry().center();
        QTest::mouseClick(box.okButton(), Qt::LeftButton);
    });
    EXPECT_EQ(box.exec(), QDialog::Accepted);
    EXPECT_LE((centre - owner.frameGeometry().center()).manhattanLength(), 2);
}
