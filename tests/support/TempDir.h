#pragma once

#include <QString>
#include <QTemporaryDir>

// A fresh directory per test, removed afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    // The path of `name` inside the directory.
    QString file(const QString& name) const;
    // Writes `content` to `name` (creating directories on the way) and returns its path.
    QString write(const QString& name, const QByteArray& content) const;

private:
    QTemporaryDir m_dir;
};

QByteArray readFile(const QString& path);
