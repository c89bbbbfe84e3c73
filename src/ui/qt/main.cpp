// Start-up of the window application.

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "base/DelphiFormat.h"
#include "ui/qt/uMainForm.h"
#include "ui/qt/uVisualStyle.h"
#include "ui/uMainFormTexts.h"

namespace {

// Every %.3f of the window and the threshold parsing follow the user's regional settings.
void TakeDecimalSeparatorFromLocale() {
    const QString Point = QLocale::system().decimalPoint();
    if (Point.size() == 1 && Point.at(0).unicode() < 128)
        quorvane::DefaultFormatSettings().DecimalSeparator = static_cast<char>(Point.at(0).unicode());
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication App(argc, argv);
    const bool Styled = quorvane::ApplyVisualStyle(App);
    if (!Styled)
        QMessageBox::critical(nullptr, QStringLiteral("Error"),
                              QStringLiteral("The visual style \"CopperDark\" could not be loaded from the "
                                             "application's resources. The default look is used."));
    QApplication::setApplicationName(QString::fromUtf8(quorvane::texts::AppTitle));
    QApplication::setApplicationDisplayName(QString::fromUtf8(quorvane::texts::AppTitle));
    TakeDecimalSeparatorFromLocale();

    quorvane::TfrmMain frmMain;
    frmMain.show();

    // The .wav and .lip files named on the command line (the desktop's "open with") load as if dropped.
    std::vector<std::string> FileNames;
    for (const QString& Argument : QApplication::arguments().mid(1)) FileNames.push_back(Argument.toStdString());
    try {
        frmMain.Logic().FilesDropped(FileNames);
    } catch (const std::exception& E) {
        frmMain.ShowErrorBox(E.what());
    }

    // For the start-up smoke test: report the window and where it lies once the event loop runs, then close it.
    if (qEnvironmentVariableIsSet("QUORVANE_EXIT_AFTER_START")) {
        QTimer::singleShot(0, &frmMain, [&frmMain, Styled] {
            const QWidget* Client = frmMain.findChild<QWidget*>(QStringLiteral("client"));
            std::printf("quorvane: window \"%s\" %dx%d, style %s, status \"%s\", decimal separator \"%c\"\n",
                        frmMain.windowTitle().toUtf8().constData(), Client->width(), Client->height(),
                        Styled ? "CopperDark" : "default", frmMain.statusBar()->currentMessage().toUtf8().constData(),
                        quorvane::DefaultFormatSettings().DecimalSeparator);
            const QRect Frame = frmMain.frameGeometry();
            const QRect Area = frmMain.screen()->availableGeometry();
            std::printf("quorvane: frame %d,%d %dx%d in the available area %d,%d %dx%d\n", Frame.x(), Frame.y(),
                        Frame.width(), Frame.height(), Area.x(), Area.y(), Area.width(), Area.height());
            std::fflush(stdout);
            frmMain.close();
        });
    }
    return QApplication::exec();
}
