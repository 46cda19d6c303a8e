/*
 * Shows a value as text over an optional picture. SetData either keeps a heap copy, freed through
 * its recorded type, or binds to the caller's variable, which Update reads and formats each pass.
 * dataMode and dataType together tell clearData and updateData how to treat the untyped data
 * pointer. Relative labels are placed from their parent at each update, absolute ones when they
 * are positioned.
 */
#include "Label.h"

#include "GUI.h"
#include "ResourceManager.h"

#include <sstream>

namespace {

enum { NoData = 0, OwnCopy = 1, Bound = 2 };
enum { StringType = 0, IntType = 1, CharType = 2, FloatType = 3 };

template <typename T>
sf::String formatted(const T& value) {
    std::ostringstream out;
    out << value;
    return sf::String(out.str());
}

}  // namespace

Label::Label(GUI* gui, int x, int y, GuiElement::PosType posType)
    : GuiElement(gui, posType, x, y),
      text(std::make_shared<GuiText>()),
      dataMode(NoData),
      dataType(StringType),
      data(nullptr) {
    Label::SetPosition(x, y, posType);
}

Label::~Label() {
    clearData();
}

void Label::positionText() {
    placeText(*text, sprite);
}

void Label::updatePosition(GuiElement* parent) {
    if (posType != GuiElement::Relative || parent == nullptr)
        return;
    // For example, a parent at (200, 100) with offset (10, 5) puts the sprite at (210, 105).
    sprite.setPosition(parent->GetPosition() +
                       sf::Vector2<float>(static_cast<float>(x), static_cast<float>(y)));
    positionText();
}

void Label::SetGraphic(const std::string& path) {
    sf::Texture* texture = storedTexture(path);
    if (texture == nullptr)
        return;
    // Passing false keeps the sprite's current texture rectangle.
    sprite.setTexture(*texture, false);
    positionText();
}

void Label::SetSize(int width, int height) {
    // This scales the current picture; with no picture set yet nothing changes, so call it after
    // SetGraphic.
    resizeSprite(sprite, width, height);
    positionText();
}

void Label::SetPosition(int x, int y, GuiElement::PosType posType) {
    this->posType = posType;
    // A relative position waits for a parent to place it in updatePosition; an absolute one is
    // applied now.
    if (posType == GuiElement::Relative) {
        this->x = x;
        this->y = y;
        return;
    }
    sprite.setPosition(static_cast<float>(x), static_cast<float>(y));
    positionText();
}

sf::Vector2<float> Label::GetSize() {
    return getSpriteSize(sprite);
}

void Label::Update(sf::RenderWindow* window, GuiElement* parent) {
    (void)window;
    updateData();
    updatePosition(parent);
    // The text is placed again even when updatePosition returned early, because a new bound value
    // changes the text's size and so its placement.
    positionText();
}

void Label::Draw(sf::RenderWindow* window) {
    if (window == nullptr)
        return;
    if (sprite.getTexture() != nullptr)
        window->draw(sprite);
    window->draw(*text);
}

void Label::SetDataFont(GuiText font) {
    const sf::String shown = text->getString();
    *text = font;
    text->setString(shown);
}

void Label::SetData(std::string value) {
    clearData();
    dataMode = OwnCopy;
    dataType = StringType;
    std::string* copy = new std::string(std::move(value));
    data = copy;
    text->setString(sf::String(*copy));
}

void Label::SetData(char const* value) {
    // A null pointer shows an empty string.
    SetData(std::string(value == nullptr ? "" : value));
}

void Label::SetData(std::string* value) {
    clearData();
    dataMode = Bound;
    dataType = StringType;
    // The text changes only at the next Update. The variable must stay alive while bound, and it
    // is never freed here.
    data = value;
}

void Label::SetData(int value) {
    clearData();
    dataMode = OwnCopy;
    dataType = IntType;
    data = new int(value);
    text->setString(formatted(value));
}

void Label::SetData(int* value) {
    clearData();
    dataMode = Bound;
    dataType = IntType;
    data = value;
}

void Label::SetData(float value) {
    clearData();
    dataMode = OwnCopy;
    dataType = FloatType;
    data = new float(value);
    text->setString(formatted(value));
}

void Label::SetData(float* value) {
    clearData();
    dataMode = Bound;
    dataType = FloatType;
    data = value;
}

void Label::SetData(char value) {
    clearData();
    dataMode = OwnCopy;
    dataType = CharType;
    data = new char(value);
    text->setString(formatted(value));
}

void Label::SetData(char* value) {
    clearData();
    dataMode = Bound;
    dataType = CharType;
    data = value;
}

void Label::clearData() {
    // Bound variables belong to the caller and are left alone.
    if (dataMode != OwnCopy)
        return;
    // Freed as what it was made as.
    switch (dataType) {
    case StringType:
        delete static_cast<std::string*>(data);
        break;
    case IntType:
        delete static_cast<int*>(data);
        break;
    case CharType:
        delete static_cast<char*>(data);
        break;
    default:
        delete static_cast<float*>(data);
        break;
    }
}

void Label::updateData() {
    if (dataMode != Bound || data == nullptr)
        return;
    switch (dataType) {
    case StringType:
        text->setString(formatted(*static_cast<std::string*>(data)));
        break;
    case IntType:
        text->setString(formatted(*static_cast<int*>(data)));
        break;
    case CharType:
        text->setString(formatted(*static_cast<char*>(data)));
        break;
    default:
        text->setString(formatted(*static_cast<float*>(data)));
        break;
    }
}
