#ifndef TOOLKIT_TEXTBASE_H
#define TOOLKIT_TEXTBASE_H

#include "GuiElement.h"
#include "GuiText.h"

#include <SFML/Graphics.hpp>

#include <memory>
#include <string>
#include <vector>

class EventStack;

// A text input: a background picture with a click area, an editable content
// shown by the input text, an optional caption and a blinking caret. A press
// in the click area gives it the focus; while it has it, each update pass
// reads typed characters and Left/Right from the GUI's event queue.
class TextBase : public GuiElement {
public:
    TextBase(GUI* gui, int x, int y, GuiElement::PosType posType, std::string graphic, sf::Text font,
             std::wstring content);

    void positionText() override;
    void updatePosition(GuiElement* parent) override;
    ~TextBase() override;
    void SetGraphic(const std::string& file) override;
    void SetSize(int width, int height) override;
    void SetPosition(int x, int y, GuiElement::PosType posType) override;
    sf::Vector2<float> GetSize() override;
    sf::Vector2<float> GetPosition() override;
    bool HasInput() override;
    void Update(sf::RenderWindow* window, GuiElement* parent) override;
    void Draw(sf::RenderWindow* window) override;
    virtual void updateInput(EventStack* events);
    virtual void prepareOutput();

    void SetDisplayText(GuiText text);
    void SetInputTextFont(sf::Text font);
    void SetContent(std::wstring content);
    std::wstring GetContent();
    void SetMouseOverImage(std::string file);
    void SetClickArea(sf::Rect<int> area);

protected:
    // The pointer in view coordinates, cut to whole numbers.
    sf::Vector2i pointerOn(sf::RenderWindow* window);
    // The click area in window coordinates.
    sf::Rect<int> windowClickArea();
    // The caret for a press at the pointer's column.
    int caretUnder(const sf::Vector2i& pointer);
    unsigned int charSize();
    bool leftPressed(sf::RenderWindow* window);
    // Everything queued when the call begins, each event once, oldest first.
    static std::vector<sf::Event> takeQueued(EventStack* events);
    // A press outside takes the focus away; only the input that loses it
    // turns text keeping off, as another may just have taken the focus.
    void dropFocus(EventStack* events);
    // Asks the GUI's picture cursor for the hover picture.
    void hoverPicture();
    // Draws the input with its caret at `index` of the input text.
    void drawInput(sf::RenderWindow* window, int index);
    int contentLength();

    sf::Sprite background;
    sf::RectangleShape caretShape;
    sf::Rect<int> clickArea;
    std::shared_ptr<GuiText> displayText;
    std::shared_ptr<sf::Text> inputText;
    std::wstring content;
    std::string mouseOverImage;
    bool hasInput;
    int caret;
    int blink;
    // Whether a key is held down now: the keyboard's state. Tests put their
    // own here to hold keys without a keyboard.
    bool (*keyHeld)(sf::Keyboard::Key);
};

#endif
