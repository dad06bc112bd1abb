-- What stops the upgrade to schema version 7: every row of an imported quotation that a
-- foreign key of version 7 would refuse (version 4 kept none). One row per problem, one text
-- each; the upgrade lists them and leaves the database as it was.
SELECT 'ITCOTACAOFORN NRCOTACAO ' || i.NRCOTACAO || ' NRITEM ' || i.NRITEM || ': a cotação não existe em COTACAOFORN'
  FROM ITCOTACAOFORN i WHERE NOT EXISTS (SELECT 1 FROM COTACAOFORN q WHERE q.NRCOTACAO = i.NRCOTACAO)
UNION ALL
SELECT 'ITCOTACAOFORN NRCOTACAO ' || i.NRCOTACAO || ' NRITEM ' || i.NRITEM || ': o produto ' || i.CDARVPROD ||
       ' não existe em PRODUTO'
  FROM ITCOTACAOFORN i WHERE NOT EXISTS (SELECT 1 FROM PRODUTO p WHERE p.CDARVPROD = i.CDARVPROD)
UNION ALL
SELECT 'ITCOTACAOFORN NRCOTACAO ' || i.NRCOTACAO || ' NRITEM ' || i.NRITEM || ': a marca ' || i.CDMARCA ||
       ' não existe em MARCA'
  FROM ITCOTACAOFORN i WHERE NOT EXISTS (SELECT 1 FROM MARCA m WHERE m.CDMARCA = i.CDMARCA)
UNION ALL
SELECT 'PRAZOCOTACAO NRCOTACAO ' || t.NRCOTACAO || ' NRSEQ ' || t.NRSEQ || ': a cotação não existe em COTACAOFORN'
  FROM PRAZOCOTACAO t WHERE NOT EXISTS (SELECT 1 FROM COTACAOFORN q WHERE q.NRCOTACAO = t.NRCOTACAO)
UNION ALL
SELECT 'OBSCOTACAO NRCOTACAO ' || o.NRCOTACAO || ' NRSEQ ' || o.NRSEQ || ': a cotação não existe em COTACAOFORN'
  FROM OBSCOTACAO o WHERE NOT EXISTS (SELECT 1 FROM COTACAOFORN q WHERE q.NRCOTACAO = o.NRCOTACAO)
