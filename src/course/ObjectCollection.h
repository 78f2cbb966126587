#pragma once

#include <QHash>
#include <QList>

#include <memory>
#include <vector>

// Objects owned by the course, in the order added and found by their key.
template <class T>
class ObjectCollection {
public:
    // False (and nothing kept) when the key is taken.
    bool add(qint32 key, std::unique_ptr<T> item)
    {
        if (m_byKey.contains(key))
            return false;
        T* raw = item.get();
        m_owned.push_back(std::move(item));
        m_byKey.insert(key, raw);
        m_order.append(raw);
        return true;
    }
    T* value(qint32 key) const { return m_byKey.value(key); }
    bool contains(qint32 key) const { return m_byKey.contains(key); }
    int size() const { return int(m_order.size()); }
    bool isEmpty() const { return m_order.isEmpty(); }
    const QList<T*>& items() const { return m_order; }
    typename QList<T*>::const_iterator begin() const { return m_order.cbegin(); }
    typename QList<T*>::const_iterator end() const { return m_order.cend(); }
    void clear()
    {
        m_order.clear();
        m_byKey.clear();
        m_owned.clear();
    }

private:
    std::vector<std::unique_ptr<T>> m_owned;
    QHash<qint32, T*> m_byKey;
    QList<T*> m_order;
};
