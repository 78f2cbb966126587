#pragma once

#include <QMap>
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
// Every file under `root` (hidden ones too) with its contents, by relative path: what a
// run must leave as it was.
QMap<QString, QByteArray> treeContents(const QString& root);
// Takes every write permission off `root` and all under it; gives them back to the
// owner on destruction, so that the tree can be removed.
class ReadOnlyTree {
public:
    explicit ReadOnlyTree(QString root);
    ~ReadOnlyTree();
    ReadOnlyTree(const ReadOnlyTree&) = delete;
    ReadOnlyTree& operator=(const ReadOnlyTree&) = delete;

private:
    QString m_root;
};
