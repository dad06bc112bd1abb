#pragma once
// The money of an order line, counted exactly: a quantity in thousandths times a unit price in
// hundred-thousandths, in cents, rounded half away from zero. One rule for the client's award
// and the server's orders, so that the totals a buyer approves are the ones stored. Header-only
// and Qt-free, so that the client library and the server both take it from here.

namespace sup {

/// quantityThousandths x priceUnits (1e-5) in cents, rounded half away from zero.
inline long long lineCents(long long quantityThousandths, long long priceUnits) {
  // Thousandths times hundred-thousandths are units of 1e-8; a cent is 1e6 of them.
  __extension__ typedef __int128 Wide;
  const Wide product = static_cast<Wide>(quantityThousandths) * priceUnits;
  const Wide half = 500000;
  return static_cast<long long>(product >= 0 ? (product + half) / 1000000 : (product - half) / 1000000);
}

}  // namespace sup
