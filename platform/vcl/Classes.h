#pragma once
// TObject and TComponent: ownership by name. An owner frees the components it still owns when it is
// freed; a component freed earlier (a window member, or one freed in code) leaves its owner's list.

#include "VclTypes.h"

#include <string>
#include <vector>

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    TComponent* Owner() const { return m_owner; }
    const std::string& Name() const { return m_name; }
    virtual void SetName(const std::string& name) { m_name = name; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    int ComponentCount() const { return int(m_components.size()); }
    TComponent* Components(int index) const { return m_components.at(size_t(index)); }
    // Searches the owned components and, below them, theirs.
    TComponent* FindComponent(const std::string& name) const;

    // Frees the components owned so far, newest first.
    void DestroyComponents();
    // Runs the last events of the object and frees it. Windows are freed this way (or by their
    // owner), never with a bare delete, so that OnDestroy still sees the whole window.
    void Free();
    // Called just before the object is freed by Free() or by its owner.
    virtual void BeforeDestruction() {}

    // Set while the object or one of its owners is being freed, so that events raised by parts
    // being taken down do not call back into half-freed windows.
    bool Destroying() const;

protected:
    void BeginDestroy() { m_destroying = true; }

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);

    TComponent* m_owner = nullptr;
    std::vector<TComponent*> m_components;
    std::string m_name;
    int m_tag = 0;
    bool m_destroying = false;
};

class TStringList;

// A list of lines held by a control (a combo box's items, a memo's lines). The control keeps the
// lines; this is the common way to read and change them.
class TStrings {
public:
    virtual ~TStrings() = default;
    virtual int Count() const = 0;
    virtual std::string Strings(int index) const = 0;
    virtual void SetStrings(int index, const std::string& s) = 0;
    virtual void Insert(int index, const std::string& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    std::string operator[](int index) const { return Strings(index); }
    int Add(const std::string& s);
    // Case-insensitive; -1 when absent.
    int IndexOf(const std::string& s) const;
    // Lines joined with "\n"; setting it splits at line breaks.
    virtual std::string Text() const;
    virtual void SetText(const std::string& text);
    void Assign(const TStringList& list);
    void Assign(const TStrings& other);
    void AddStrings(const TStringList& list);
};
