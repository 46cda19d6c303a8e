#ifndef TOOLKIT_RESOURCEMANAGER_H
#define TOOLKIT_RESOURCEMANAGER_H

#include <SFML/Graphics.hpp>
#include <SFML/System.hpp>

#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

// Picture helpers that SFML does not offer itself.
void resizeSprite(sf::Sprite& sprite, int width, int height);
sf::Vector2<float> getSpriteSize(const sf::Sprite& sprite);
int getTextureWidth(const sf::Texture& texture);
int getTextureHeight(const sf::Texture& texture);
// The caller owns the texture; a file that cannot be read gives an empty one.
sf::Texture* loadTexture(const std::string& file);

// A name-keyed store of shared items that remembers the order of its keys.
// A removed key leaves "INVALID!" behind so the other indices stay put.
template <typename T>
class ResourceManager {
public:
    ResourceManager() : notFound(-1) {}
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    ~ResourceManager() {
        std::cout << "~ResourceManager()\n";
        std::cout << "Type: " << typeid(T).name() << std::endl;
        Empty();
        std::cout << "Return\n";
    }

    // The texture store: the item is loaded from the file named by the URI.
    int AddUri(std::string uri) {
        sf::Lock lock(mutex);
        if (resources.find(uri) == resources.end()) {
            std::shared_ptr<T> item;
            if constexpr (std::is_same_v<T, sf::Texture>)
                item.reset(loadTexture(uri));
            else
                item = std::make_shared<T>();
            return store(uri, item);
        }
        return indexOf(uri);
    }

    // The pointer stores: a new cell holding the value, unless the URI is known.
    int AddUri(std::string uri, T value) {
        sf::Lock lock(mutex);
        if (resources.find(uri) == resources.end())
            return store(uri, std::make_shared<T>(value));
        return indexOf(uri);
    }

    T* GetUri(std::string uri) {
        sf::Lock lock(mutex);
        auto it = resources.find(uri);
        return it == resources.end() ? nullptr : it->second.get();
    }

    void RemoveUri(std::string uri) {
        sf::Lock lock(mutex);
        auto it = resources.find(uri);
        if (it == resources.end())
            return;
        resources.erase(it);
        for (std::string& u : uris)
            if (u == uri)
                u = "INVALID!";
    }

    void Empty() {
        sf::Lock lock(mutex);
        uris.clear();
        std::cout << "Clearing resources from: " << static_cast<const void*>(this) << "\n";
        resources.clear();
    }

protected:
    std::map<std::string, std::shared_ptr<T>> resources;
    std::vector<std::string> uris;
    sf::Mutex mutex;
    int notFound;

private:
    int store(const std::string& uri, std::shared_ptr<T> item) {
        resources[uri] = std::move(item);
        uris.push_back(uri);
        return static_cast<int>(uris.size()) - 1;
    }
    int indexOf(const std::string& uri) const {
        for (std::size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri)
                return static_cast<int>(i);
        return notFound;
    }
};

#endif
