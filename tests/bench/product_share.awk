# Reads a callgrind profile of the HUD bench and prints three fields: the
# instructions collected, the part of them spent inside the stand-in
# platform (each call from product code into a standin:: or D3DX function,
# counted inclusively), and the product functions that call the allocator
# directly ("-" when none does).
function platform(name) { return name ~ /standin::/ || name ~ /^D3DX/ }
function product(name) { return !platform(name) && name !~ /^(std::|operator new|malloc)/ }
# Functions are named once, "(id) name", and by "(id)" alone afterwards.
function named(line,   id, name) {
  id = line
  sub(/^c?fn=/, "", id)
  name = id
  sub(/^\([0-9]+\) ?/, "", name)
  sub(/ .*$/, "", id)
  if (name != "") names[id] = name
  return names[id]
}
/^fn=/ { caller = named($0); next }
/^cfn=/ { callee = named($0); next }
/^calls=/ { call = 1; next }
call {
  call = 0
  if (!platform(caller) && platform(callee)) inside += $NF
  if (product(caller) && callee ~ /^(malloc|operator new)/) allocators = allocators " " caller
  next
}
/^totals:/ { total = $2 }
END { print total, inside + 0, (allocators == "" ? "-" : allocators) }
