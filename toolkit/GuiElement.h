#ifndef TOOLKIT_GUIELEMENT_H
#define TOOLKIT_GUIELEMENT_H

#include <SFML/Graphics.hpp>

#include <string>

class GUI;

// The polymorphic root of every widget. The base does nothing of its own, so
// a widget overrides only what it needs.
class GuiElement {
public:
    enum PosType : int { Relative = 0, Absolute = 1 };

    GuiElement();
    // Placement comes before the coordinates here, unlike the widgets.
    GuiElement(GUI* gui, GuiElement::PosType posType, int x, int y);
    GuiElement(const GuiElement&) = delete;
    GuiElement& operator=(const GuiElement&) = delete;

    // Internal hooks, public so that containers can re-place any widget.
    virtual void positionText() {}
    virtual void updatePosition(GuiElement* parent) { (void)parent; }

    virtual ~GuiElement() {}
    virtual void SetGraphic(const std::string& file) { (void)file; }
    virtual void SetSize(int width, int height) { (void)width; (void)height; }
    virtual void SetPosition(int x, int y, GuiElement::PosType posType);
    virtual sf::Vector2<float> GetSize() { return sf::Vector2<float>(0.f, 0.f); }
    virtual sf::Vector2<float> GetPosition() { return sf::Vector2<float>(0.f, 0.f); }
    virtual bool HasInput() { return false; }
    virtual void Update(sf::RenderWindow* window, GuiElement* parent) { (void)window; (void)parent; }
    virtual void Draw(sf::RenderWindow* window) { (void)window; }

protected:
    // The GUI's shared texture for a picture file, loaded on first use; null
    // without a GUI or when the file cannot be loaded.
    sf::Texture* storedTexture(const std::string& file);

    GUI* gui;
    int x;
    int y;
    GuiElement::PosType posType;
};

#endif
