#pragma once
// Icons and pictures named by the window model.
//
// A name with a leading "~" is one of the library's own pictures ("~checkon.ico"); any
// other name is a file. Both are looked for, ignoring case, in the folders given with
// add_folder() (the host adds the installation's picture folder and the company folder),
// then a plain name as a path. The library's check-box, warning and information pictures
// have drawn stand-ins so that lists and buttons show something sensible without files.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace klv::qt {

class Icons {
 public:
  void add_folder(const QString& folder);
  QIcon icon(const std::string& name);
  // The picture at its natural size; a null pixmap when there is none.
  QPixmap picture(const std::string& name);
  // A drawn tick (the message box "tick" icon).
  static QPixmap tick(int size);

 private:
  QString find_file(const std::string& name) const;
  QIcon built_in(const std::string& name) const;
  std::vector<QString> folders_;
  std::map<std::string, QIcon> cache_;
};

} // namespace klv::qt
