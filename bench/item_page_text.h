// The item page of the benchmarks: what a store's item page of about 200 KB
// holds, as Shift-JIS text.
#ifndef ORVEL_BENCH_ITEM_PAGE_TEXT_H_
#define ORVEL_BENCH_ITEM_PAGE_TEXT_H_

#include <string>

#include "text/text.h"

namespace orvel::bench {

// The size the filler loop grows the page to, 200 × 1024 = 204,800 bytes; the page ends a little
// past it, since the last related item, the list's close and the footer are added after the
// checks.
inline constexpr std::size_t kItemPageSize = 200 * 1024;

// What a store's item page holds around the book: navigation, scripts, the
// item itself, and long lists of related items, as Shift-JIS text.
inline std::string ItemPageText() {
  // The fixed head of the page, with each part an item page parser looks for: the cover link
  // inside a dt, the title in h1, the price, author and publisher spans, the label, the details
  // list with size, page count and release date, the contents and the table of contents;
  // everything after it is filler.
  std::string page(
      "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"EUC-JP\">\n"
      "<title>夜明けの表通り | サンプル書店</title>\n"
      "<link rel=\"stylesheet\" href=\"https://books.example/css/item.css?v=20240801\">\n"
      "<script>window.dataLayer = window.dataLayer || []; dataLayer.push({\"page\": "
      "\"item\", \"code\": \"9784310120849\", \"genre\": [\"001\", \"004\", \"017\"]});"
      "</script>\n</head>\n<body>\n"
      "<div id=\"header\"><a href=\"https://books.example/\">サンプル書店</a>\n"
      "<form action=\"https://books.example/search\"><input type=\"text\" name=\"sitem\" "
      "placeholder=\"キーワード・ISBNで検索\"></form></div>\n"
      "<ul class=\"breadcrumb\"><li><a href=\"/\">本</a></li><li><a href=\"/g/001\">"
      "小説・エッセイ</a></li><li><a href=\"/g/004\">日本の小説</a></li></ul>\n"
      "<div class=\"item-c-image\">\n<dl>\n"
      "\t<dt><a href=\"//images.books.example/book/cabinet/0849/9784310120849.jpg\" "
      "onclick=\"return openPhoto(this);\" class=\"photo\"><img src=\"//images.books."
      "example/book/cabinet/0849/9784310120849_s.jpg\" alt=\"\"></a></dt>\n"
      "\t<dd>画像をクリックすると拡大します</dd>\n</dl>\n</div>\n"
      "<h1 itemprop=\"name\">夜明けの表通り（2）<span class=\"subTitle\">（書き下ろし）"
      "</span></h1>\n"
      "<div class=\"item-c-price\"><span class=\"price\" itemprop=\"price\" "
      "content=\"880\">880円</span>（税込）</div>\n"
      "<div id=\"productDetailedDescription\" class=\"item-c-description\">\n<ul>\n"
      "\t<li>2023年11月08日</li>\n</ul>\n"
      "<span class=\"item-c-author\"><a href=\"/search?author=31\">宮坂 朔</a> 著, "
      "<a href=\"/search?author=32\">七瀬 ゆかり</a> イラスト</span>\n"
      "<span class=\"item-c-maker-magazine\"><a href=\"/search?publisher=31\" "
      "onclick=\"track(31)\">能登表現社</a></span>\n</div>\n"
      "<p class=\"item-c-label\">ポケット・ソレイユ</p>\n"
      "<ul class=\"item-c-details\">\n"
      "<li><span class=\"categoryName\">サイズ</span><span class=\"categoryValue\">"
      "文庫</span></li>\n"
      "<li><span class=\"categoryName\">ページ数</span><span class=\"categoryValue\">"
      "352p</span></li>\n"
      "<li><span class=\"categoryName\">発売日</span><span class=\"categoryValue\">"
      "2023年11月08日</span></li>\n</ul>\n"
      "<div class=\"item-c-contents\">\n<p>【内容情報】</p>\n"
      "<p>港町の古書店に届いた一通の手紙が、三十年前の夏を呼び覚ます。</p>\n</div>\n"
      "<table><tr><td bgcolor=\"#EEEECC\"><dl><dt>目次</dt><dd>第一章 潮の匂い"
      "<br>第二章 灯台へ<br>第三章 夜明け</dd></dl></td></tr>\n</table>\n"
      "<font color=\"#ffffff\">----------</font>\n\t初出：文芸誌 2019年～2021年<br>\n"
      "<hr size=\"1\" noshade>\n"_sj);
  // Related items until the page has its size.
  const std::string related_head(
      "<h2>この商品を買った人はこんな商品も買っています</h2>\n<ul class=\"related\">\n"_sj);
  // One related item, appended again and again unchanged, so the page gains bulk made of the same
  // kind of markup a real list of related items has.
  const std::string related_item(
      "<li class=\"item-c-related\"><a href=\"https://books.example/item/1234567/\">"
      "<img src=\"//images.books.example/book/cabinet/4567/9784310124567_s.jpg\" "
      "alt=\"\" width=\"64\"></a>\n"
      "\t<p class=\"title\"><a href=\"https://books.example/item/1234567/\">"
      "潮騒の聞こえる町で暮らす人々の小さな物語 第三集</a></p>\n"
      "\t<p class=\"author\">柚木 ハル・榊 透子</p><p class=\"cost\">1,045円（税込）</p>"
      "<p class=\"stars\">★★★★☆ (128件)</p></li>\n"_sj);
  // Each pass opens a list, adds at most 12 items with a size check before each one, and always
  // closes the list, so every ul is ended. If the page is 204,790 bytes when an item is due, that
  // item still goes in and both loops then stop.
  while (page.size() < kItemPageSize) {
    page += related_head;
    for (int k = 0; k < 12 && page.size() < kItemPageSize; ++k) page += related_item;
    page += "</ul>\n";
  }
  // Added after the loop, so the page ends with closed body and html tags whatever the filler
  // length.
  page += "<div id=\"footer\">&copy; サンプル書店 &amp; 見本出版</div>\n</body>\n</html>\n"_sj;
  return page;
}

}  // namespace orvel::bench

#endif  // ORVEL_BENCH_ITEM_PAGE_TEXT_H_
