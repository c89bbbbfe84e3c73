#pragma once

// The visual style CopperDark: dark surfaces, copper accents, carried in the
// application's Qt resources as a style sheet with a matching palette.

#include <QString>

class QApplication;

namespace quorvane {

inline const QString CopperDarkResource = QStringLiteral(":/styles/CopperDark.qss");

// Applies the style sheet at ResourcePath with the CopperDark palette; false,
// with the application's look untouched, when the sheet cannot be read.
[[nodiscard]] bool ApplyVisualStyle(QApplication& App, const QString& ResourcePath = CopperDarkResource);

}  // namespace quorvane
