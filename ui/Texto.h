#pragma once
// The program keeps its text as UTF-8 std::string; Qt's widgets take
// QString. These two convert at the widget's edge.
#include <QString>
#include <string>

namespace ui {

inline QString Q(const std::string& s) { return QString::fromStdString(s); }
inline std::string S(const QString& q) { return q.toStdString(); }

}  // namespace ui
