#pragma once
// The sign shown over a free-floating object (a module holder, an ejected pilot):
// one screen symbol hung under the object's mesh, or none.

class AttachedSymbol;
class SceneObject;

class ObjectSign
{
public:
    ObjectSign() = default;
    ObjectSign(const ObjectSign&) = delete;
    ObjectSign& operator=(const ObjectSign&) = delete;
    // Deletes the symbol.
    ~ObjectSign();

    bool HasSign() const { return m_symbol != nullptr; }
    // Hangs the symbol of the AI parameters' "sign" texture under the parent; nothing without a
    // parent or when the sign exists.
    void CreateSign(SceneObject* parent);
    void DeleteSign();
    AttachedSymbol* GetSymbol() const { return m_symbol; }

private:
    AttachedSymbol* m_symbol = nullptr;
};
