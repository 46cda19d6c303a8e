/*
 * Shared behaviour of the text inputs: a background sprite whose click area marks where presses
 * count and where the input text starts, an editable wide string mirrored into that text, and a
 * caret index into it. Each Update pass reads the pointer and left button to give or take the
 * focus, feeds a focused input from the GUI's event queue, then follows a relative parent. Draw
 * paints background, caption and text, and on a focused input a blinking caret. Derived inputs
 * replace Update, updateInput or prepareOutput to change typing and the shown text.
 */
#include "TextBase.h"

#include "EventStack.h"
#include "GUI.h"
#include "ResourceManager.h"
#include "TextLogic.h"

#include <climits>
#include <cmath>
#include <vector>

namespace {

// Converts without undefined behaviour: values outside the int range saturate to INT_MAX or
// INT_MIN, and NaN, which fails the range test and both sign tests, gives 0.
int whole(float v) {
    if (!(v > static_cast<float>(INT_MIN) && v < static_cast<float>(INT_MAX)))
        return v > 0 ? INT_MAX : (v < 0 ? INT_MIN : 0);
    return static_cast<int>(v);
}

}  // namespace

// The click area stays empty until SetGraphic finds the picture, and the caret's height comes from
// SetInputTextFont as 1.3 times the character size.
TextBase::TextBase(GUI* gui, int x, int y, GuiElement::PosType posType, std::string graphic,
                   sf::Text font, std::wstring content)
    : GuiElement(),
      caretShape(sf::Vector2f(2.f, 10.f)),
      clickArea(0, 0, 0, 0),
      content(std::move(content)),
      mouseOverImage("none"),
      hasInput(false),
      caret(0),
      blink(40),
      keyHeld(&sf::Keyboard::isKeyPressed) {
    this->gui = gui;
    inputText = std::make_shared<sf::Text>(font);
    SetGraphic(graphic);
    caretShape.setFillColor(sf::Color(0, 0, 0, 255));
    SetInputTextFont(font);
    SetPosition(x, y, posType);
    TextBase::prepareOutput();
}

TextBase::~TextBase() {}

void TextBase::positionText() {
    if (displayText)
        placeText(*displayText, background);
    if (inputText) {
        const sf::Vector2f b = background.getPosition();
        // Truncating keeps the text on whole pixels; adding 0.0f turns the negative zero that
        // trunc gives for values in (-1, 0) into positive zero.
        inputText->setPosition(std::trunc(b.x + static_cast<float>(clickArea.left)) + 0.0f,
                               std::trunc(b.y + static_cast<float>(clickArea.top)) + 0.0f);
    }
}

void TextBase::updatePosition(GuiElement* parent) {
    // Absolute inputs are placed by SetPosition alone; a relative one moves only here, to its
    // parent's position plus its offset, on every pass.
    if (posType != GuiElement::Relative || parent == nullptr)
        return;
    background.setPosition(parent->GetPosition() +
                           sf::Vector2<float>(static_cast<float>(x), static_cast<float>(y)));
    positionText();
}

void TextBase::SetGraphic(const std::string& file) {
    sf::Texture* texture = storedTexture(file);
    if (texture == nullptr)
        return;
    background.setTexture(*texture, false);
    // A found graphic resets any click area set earlier to the whole texture; an unknown one
    // changes nothing.
    clickArea = sf::Rect<int>(0, 0, getTextureWidth(*texture), getTextureHeight(*texture));
}

void TextBase::SetSize(int width, int height) {
    resizeSprite(background, width, height);
}

void TextBase::SetPosition(int x, int y, GuiElement::PosType posType) {
    this->posType = posType;
    this->x = x;
    this->y = y;
    if (posType == GuiElement::Absolute) {
        background.setPosition(static_cast<float>(x), static_cast<float>(y));
        positionText();
    }
}

sf::Vector2<float> TextBase::GetSize() {
    return getSpriteSize(background);
}

sf::Vector2<float> TextBase::GetPosition() {
    return background.getPosition();
}

bool TextBase::HasInput() {
    return hasInput;
}

void TextBase::SetDisplayText(GuiText text) {
    displayText = std::make_shared<GuiText>(text);
}

void TextBase::SetInputTextFont(sf::Text font) {
    // Assigning the font's text object replaces the string as well, so the shown string is saved
    // and put back.
    if (inputText) {
        const sf::String shown = inputText->getString();
        *inputText = font;
        inputText->setString(shown);
    }
    caretShape.setSize(sf::Vector2f(2.f, static_cast<float>(font.getCharacterSize()) * 1.3f));
}

void TextBase::SetContent(std::wstring content) {
    this->content = std::move(content);
    // Keeps the caret within 0..length, e.g. caret 7 on a new 4-character content becomes 4,
    // before prepareOutput refreshes the shown text.
    if (caret > contentLength())
        caret = contentLength();
    if (caret < 0)
        caret = 0;
    prepareOutput();
}

std::wstring TextBase::GetContent() {
    return content;
}

void TextBase::SetMouseOverImage(std::string file) {
    mouseOverImage = std::move(file);
}

void TextBase::SetClickArea(sf::Rect<int> area) {
    clickArea = area;
}

sf::Vector2i TextBase::pointerOn(sf::RenderWindow* window) {
    const sf::Vector2f m = window->mapPixelToCoords(sf::Mouse::getPosition(*window));
    return sf::Vector2i(whole(m.x), whole(m.y));
}

sf::Rect<int> TextBase::windowClickArea() {
    const sf::Vector2f b = background.getPosition();
    return sf::Rect<int>(whole(b.x + static_cast<float>(clickArea.left)),
                         whole(b.y + static_cast<float>(clickArea.top)), clickArea.width,
                         clickArea.height);
}

int TextBase::caretUnder(const sf::Vector2i& pointer) {
    const float dx = static_cast<float>(pointer.x) -
                     (background.getPosition().x + static_cast<float>(clickArea.left));
    // With size 20 a column is 10 px, so a press 35 px right of the area's edge gives column 3; a
    // column of -1 or past the end puts the caret at the content's end.
    return textlogic::CaretFromColumn(textlogic::PointerColumn(dx, charSize()), contentLength());
}

unsigned int TextBase::charSize() {
    return inputText ? inputText->getCharacterSize() : 0u;
}

bool TextBase::leftPressed(sf::RenderWindow* window) {
    return window != nullptr && sf::Mouse::isButtonPressed(sf::Mouse::Left);
}

void TextBase::hoverPicture() {
    if (mouseOverImage != "none" && gui != nullptr && gui->mouse != nullptr)
        gui->mouse->SetMouseGraphic(mouseOverImage);
}

int TextBase::contentLength() {
    return static_cast<int>(content.size());
}

std::vector<sf::Event> TextBase::takeQueued(EventStack* events) {
    std::vector<sf::Event> taken;
    sf::Event event;
    while (events->Poll(event))
        taken.push_back(event);
    return taken;
}

void TextBase::dropFocus(EventStack* events) {
    hasInput = false;
    if (events != nullptr)
        events->KeepText(false);
}

void TextBase::Update(sf::RenderWindow* window, GuiElement* parent) {
    const bool pressed = leftPressed(window);
    const bool over = window != nullptr && windowClickArea().contains(pointerOn(window));
    if (over) {
        hoverPicture();
        // While the parent reports input, from this input or a sibling, a press inside neither
        // takes the focus nor moves the caret.
        if (pressed && (parent == nullptr || !parent->HasInput())) {
            hasInput = true;
            caret = caretUnder(pointerOn(window));
        }
    } else if (pressed) {
        hasInput = false;
    }
    if (hasInput)
        updateInput(gui != nullptr ? gui->events : nullptr);
    updatePosition(parent);
}

void TextBase::updateInput(EventStack* events) {
    if (events == nullptr)
        return;
    // Take what is queued now, each once; give back the rest in its order.
    const std::vector<sf::Event> taken = takeQueued(events);
    std::vector<sf::Event> others;
    for (const sf::Event& e : taken) {
        if (caret > contentLength())
            caret = contentLength();
        if (e.type == sf::Event::TextEntered) {
            content.insert(static_cast<std::size_t>(caret), 1, static_cast<wchar_t>(e.text.unicode));
            ++caret;
            prepareOutput();
        } else if (e.type == sf::Event::KeyPressed && e.key.code == sf::Keyboard::Right) {
            if (caret < contentLength())
                ++caret;
        } else if (e.type == sf::Event::KeyPressed && e.key.code == sf::Keyboard::Left) {
            if (caret > 0)
                --caret;
        } else {
            // Every other event goes back so other widgets can still read it.
            others.push_back(e);
        }
    }
    for (const sf::Event& e : others)
        events->PutBack(e);
}

void TextBase::prepareOutput() {
    if (inputText)
        inputText->setString(sf::String(content));
}

void TextBase::Draw(sf::RenderWindow* window) {
    drawInput(window, caret);
}

void TextBase::drawInput(sf::RenderWindow* window, int index) {
    if (window == nullptr)
        return;
    window->draw(background);
    if (displayText)
        window->draw(*displayText);
    if (inputText)
        window->draw(*inputText);
    // The count before this draw decides: above 20 no caret is drawn, and at 0 the count restarts
    // at 40. From 40, draws 1 to 20 hide the caret and draws 21 to 40 show it.
    const int b = blink;
    --blink;
    if (b > 20)
        return;
    if (blink <= 0)
        blink = 40;
    if (!inputText)
        return;
    const sf::Vector2f areaStart = background.getPosition() +
                                   sf::Vector2f(static_cast<float>(clickArea.left),
                                                static_cast<float>(clickArea.top));
    // Without a font the text has no character positions: the caret then
    // stands at the start of the click area.
    if (caret >= 0 && inputText->getString().getSize() >= static_cast<std::size_t>(caret) &&
        inputText->getFont() != nullptr)
        caretShape.setPosition(inputText->findCharacterPos(static_cast<std::size_t>(index < 0 ? 0 : index)));
    else
        caretShape.setPosition(areaStart);
    if (hasInput)
        window->draw(caretShape);
}
