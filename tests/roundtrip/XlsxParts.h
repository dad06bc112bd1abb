#pragma once
// The XML of one part of a .xlsx, for the checks that the workbook readers do not read
// (protection, validation, panes, comments, fills).

#include <zip.h>

#include <QFile>
#include <QString>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

namespace roundtrip_test {

inline std::string xlsxPart(const QString& path, const std::string& part) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
  if (!archive) throw std::runtime_error("not a zip: " + path.toStdString());
  zip_file_t* file = zip_fopen(archive, part.c_str(), 0);
  std::string text;
  if (file) {
    char buffer[8192];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    zip_fclose(file);
  }
  zip_close(archive);
  if (!file) throw std::runtime_error("no part " + part + " in " + path.toStdString());
  return text;
}

/// Every match of the first group of pattern in text.
inline std::vector<std::string> allMatches(const std::string& text, const std::string& pattern) {
  std::vector<std::string> found;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1].str());
  return found;
}

}  // namespace roundtrip_test
