#ifndef TOOLKIT_GUITEXT_H
#define TOOLKIT_GUITEXT_H

#include <SFML/Graphics.hpp>

// A text that knows where it wants to sit on its owner's picture.
class GuiText : public sf::Text {
public:
    // Any other stored value places like End.
    enum POS : int { Keep = 0, Center = 1, Begin = 2, End = 3 };

    GuiText();
    GuiText(GuiText::POS horizontal, GuiText::POS vertical);
    GuiText(const GuiText& other);
    GuiText& operator=(const GuiText& other);

    // The size of the global bounds: scale and rotation count, position does not.
    sf::Vector2<float> getSize() const;

    GuiText::POS horizontal;
    GuiText::POS vertical;
};

// The standard placement along both axes: the picture's global bounds
// (left, top, width, height), the text's current position and size. Sums are
// made in floating point and cut toward zero only at the end.
sf::Vector2<float> standardTextPosition(GuiText::POS horizontal, GuiText::POS vertical,
                                        sf::Vector2<float> textPosition, sf::Vector2<float> textSize,
                                        sf::FloatRect picture);

// Places the text on the picture by its own placements (what Button, Label
// and TextBase do in positionText).
void placeText(GuiText& text, const sf::Sprite& picture);

#endif
