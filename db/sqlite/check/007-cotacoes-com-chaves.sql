-- What stops the upgrade to schema version 7 on SQLite (see check/007-cotacoes-com-chaves.sql):
-- every row of an imported quotation that a foreign key of version 7 would refuse (version 4
-- kept none). One row per problem, one text each; the upgrade lists them and leaves the
-- database as it was.
-- On SQLite also every quantity, price or percentage that is no decimal number, or that has
-- more significant digits than the REAL it becomes keeps exactly (15): it would be stored
-- altered.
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
UNION ALL
SELECT 'ITCOTACAOFORN NRCOTACAO ' || NRCOTACAO || ' NRITEM ' || NRITEM || ': ' || COLUNA || ' ' || VALOR ||
       CASE WHEN VALOR GLOB '*[^0-9.-]*' OR VALOR NOT GLOB '*[0-9]*' THEN ' não é um número'
            ELSE ' tem mais de 15 algarismos significativos' END
  FROM (SELECT NRCOTACAO, NRITEM, 'QTITEM' AS COLUNA, CAST(QTITEM AS TEXT) AS VALOR FROM ITCOTACAOFORN
        UNION ALL
        SELECT NRCOTACAO, NRITEM, 'VRUNITARIO', CAST(VRUNITARIO AS TEXT) FROM ITCOTACAOFORN)
  WHERE VALOR GLOB '*[^0-9.-]*' OR VALOR NOT GLOB '*[0-9]*'
     OR length(rtrim(ltrim(replace(replace(VALOR, '-', ''), '.', ''), '0'), '0')) > 15
UNION ALL
SELECT 'PRAZOCOTACAO NRCOTACAO ' || NRCOTACAO || ' NRSEQ ' || NRSEQ || ': VRPERCPGTO ' || VRPERCPGTO ||
       ' não é um número'
  FROM PRAZOCOTACAO
  WHERE CAST(VRPERCPGTO AS TEXT) GLOB '*[^0-9.-]*' OR CAST(VRPERCPGTO AS TEXT) NOT GLOB '*[0-9]*'
